// The ZBD login: OAuth 2.0 authorization code with PKCE (S256) in the system browser, the redirect
// back into the app as a deep link, and the code exchange done by the cloud script "getUserData"
// on the server (the client secret stays there). The login lasts while the app runs.
//
// The scene provides: `baseUrl` (ending with "/"), `authorizePath`, `clientId`, `redirectUrl`,
// `emailText` and `GamerTagText` (either may be null).
//
// Decisions:
//  - A redirect is accepted only when a stored, non-empty "state" equals the returned one; then
//    "state" and "verifier" are deleted at once (and flushed), so neither a link made by someone
//    else nor a replay of a used redirect reaches the server.
//  - A redirect accepted before the wallet's login has succeeded (the app cold-started from the
//    browser) is kept in memory and handled once that login is done. Only in memory: if the
//    app ends again before that, the ZBD login is lost and the player logs in again.
//  - A redirect that answers no pending login is ignored; the player sees nothing, the log gets
//    a warning line.
//  - `LoggedIn` and the labels change only when "getUserData" truly succeeded (`success` true,
//    `data` an object); a refusal is logged and changes nothing.
//  - The verifier and the state come from the secure random source; when it fails no login
//    starts (logged). A stored verifier that is not 43 to 128 unreserved characters is refused.
//  - A redirect whose code holds anything but printable ASCII is refused (logged): no server
//    accepts such a code, and it could not be written as JSON.
//  - The authorize URL is logged without its query (the challenge and state stay out of logs).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/crypto.h"
#include "framework/ui_component.h"

namespace Engine {
class Device;
class Text;
}  // namespace Engine

class ZBDLoginController : public Engine::Component {
  public:
    static constexpr const char* kVerifierKey = "verifier";
    static constexpr const char* kStateKey = "state";

    struct PKCE {
        std::string verifier;
        std::string challenge;
    };

    // The last one created.
    static inline ZBDLoginController* instance = nullptr;

    // Base of ZBD's API, ending with "/".
    std::string baseUrl;
    // The authorize page under `baseUrl` (ZBD has served it under v0 and v1).
    std::string authorizePath = "v0/oauth2/authorize";
    std::string clientId;
    // The registered redirect URI; it comes back to the app as a deep link.
    std::string redirectUrl;
    Engine::Text* emailText = nullptr;
    Engine::Text* GamerTagText = nullptr;
    // True once "getUserData" has succeeded in this run.
    bool LoggedIn = false;

    // The login button's action; the same as StartLogin.
    void LoginViaBrowser() { StartLogin(); }
    // Makes a new verifier, challenge and state, stores the first and the last, and opens the
    // authorize page in the browser. Replaces a pending login.
    void StartLogin();
    // Every deep link the app receives comes here.
    void onDeepLinkActivated(const std::string& url);
    // Finishes a login from the redirect URL (see the decisions above for what is ignored).
    void ContinueLogin(const std::string& url);
    // 32 secure random bytes → {verifier, challenge}; none when the source fails.
    std::optional<PKCE> GeneratePKCE();
    // A redirect accepted and waiting for the wallet's login.
    bool HasWaitingRedirect() const { return waiting.has_value(); }

    // The PKCE pair of these verifier bytes: verifier = base64url of the bytes, challenge =
    // base64url of SHA-256 of the verifier's ASCII.
    static PKCE PKCEFromBytes(const Engine::Crypto& crypto, const std::vector<uint8_t>& bytes);
    // Base64 to base64url: "+" → "-", "/" → "_", every "=" removed.
    static std::string URLEncode(std::string s);
    // SHA-256 of the text's bytes.
    static Engine::Sha256Digest Sha256(const Engine::Crypto& crypto, const std::string& s);
    // The value after the first "param=" in `url` (name compared without letter case), up to the
    // next "&"; not percent-decoded. None when the URL has no such key.
    static std::optional<std::string> getParam(const std::string& url, const std::string& param);
    // RFC 7636 section 4.1: 43 to 128 characters of A–Z a–z 0–9 - . _ ~.
    static bool IsValidCodeVerifier(const std::string& verifier);
    // Percent-encoding for a URL query value (RFC 3986: every byte but the unreserved ones).
    static std::string PercentEncode(const std::string& text);
    // A version 4 GUID as 36 lower-case characters from 16 random bytes.
    static std::string GuidText(const std::vector<uint8_t>& bytes);
    // The authorize URL in the documented order of its query.
    std::string AuthorizeUrl(const std::string& challenge, const std::string& state) const;

    ~ZBDLoginController() override;

  protected:
    void Awake() override;
    // Handles the launch URL, if the app was started by one.
    void Start() override;
    // Sends a waiting redirect once the wallet has logged in.
    void Update() override;
    void OnDestroy() override;

  private:
    struct WaitingRedirect {
        std::optional<std::string> code;
        std::string verifier;
    };

    void Unregister();
    void SendUserData(const WaitingRedirect& redirect);
    static bool WalletLoggedIn();

    Tavik::GuardedSetting<Engine::Text> emailGuard;
    Tavik::GuardedSetting<Engine::Text> gamerTagGuard;
    Engine::Device* device = nullptr;
    int deepLinkListener = 0;
    std::optional<WaitingRedirect> waiting;
};
