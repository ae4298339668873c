// The ZBD browser login: PKCE, the authorize URL, the redirect and "getUserData".
#include "rewards/zbd_login_controller.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/backend_client.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui/text.h"
#include "rewards/playfab_auth.h"
#include "rewards/response_data.h"

namespace {

// Logs the player in to ZBD through the browser, with an OAuth authorization code and PKCE.
// StartLogin stores a fresh verifier and state in the preferences and opens the authorize URL. The
// redirect comes back as a deep link, and ContinueLogin matches its state, uses up the stored pair
// and has SendUserData pass code and verifier to the cloud script. A redirect that arrives before
// the wallet's login is kept in waiting until Update can send it. Only the preferences join the
// two halves, so the redirect may reach a newly started app.
constexpr size_t kVerifierBytes = 32;
constexpr size_t kGuidBytes = 16;

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 0x7F may have. PercentEncode and IsValidCodeVerifier share this character set.
bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

char AsciiLower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

void ZBDLoginController::Awake() {
    instance = this;
    emailGuard.Resolve(emailText);
    gamerTagGuard.Resolve(GamerTagText);
    device = GetServices().device;
    if (device) {
        // The listener captures this directly, so it must be removed before the object dies;
        // Unregister does that through the device pointer kept here.
        deepLinkListener = device->AddDeepLinkListener(
            [this](const std::string& url) { onDeepLinkActivated(url); });
    }
}

void ZBDLoginController::Start() {
    // Covers an app that was started by the redirect itself. Should the same URL also reach the
    // listener, the second pass finds the stored state deleted and stops.
    if (device && !device->LaunchUrl().empty()) {
        onDeepLinkActivated(device->LaunchUrl());
    }
}

void ZBDLoginController::Update() {
    if (waiting && WalletLoggedIn()) {
        // Moved out and cleared before sending, so that one redirect is sent once and not again on
        // the next frame.
        WaitingRedirect redirect = std::move(*waiting);
        waiting.reset();
        SendUserData(redirect);
    }
}

void ZBDLoginController::OnDestroy() {
    Unregister();
}

// Repeats the clean-up for an object destroyed without OnDestroy. Running it twice is harmless,
// since Unregister zeroes the listener id and tests instance first.
ZBDLoginController::~ZBDLoginController() {
    Unregister();
}

void ZBDLoginController::Unregister() {
    if (device && deepLinkListener != 0) {
        device->RemoveDeepLinkListener(deepLinkListener);
        deepLinkListener = 0;
    }
    // Another controller may have taken over instance in its Awake; that one must stay registered.
    if (instance == this) {
        instance = nullptr;
    }
}

bool ZBDLoginController::WalletLoggedIn() {
    // Without a wallet in the scene there is no login to wait for.
    return !PlayfabAuth::playfab || PlayfabAuth::playfab->IsLoggedIn();
}

// Turns standard Base64 into the unpadded URL form; it does no percent-encoding. For example,
// "ab+/cw==" becomes "ab-_cw".
std::string ZBDLoginController::URLEncode(std::string s) {
    std::replace(s.begin(), s.end(), '+', '-');
    std::replace(s.begin(), s.end(), '/', '_');
    std::erase(s, '=');
    return s;
}

Engine::Sha256Digest ZBDLoginController::Sha256(const Engine::Crypto& crypto,
                                                const std::string& s) {
    return crypto.Sha256(s);
}

ZBDLoginController::PKCE ZBDLoginController::PKCEFromBytes(const Engine::Crypto& crypto,
                                                           const std::vector<uint8_t>& bytes) {
    PKCE pair;
    pair.verifier = URLEncode(Engine::Base64Encode(bytes));
    // The hash is taken over the verifier's text, not over the raw bytes, as the S256 method
    // demands. Both 32 random bytes and the 32-byte digest give 44 Base64 characters with one '=',
    // so verifier and challenge are 43 characters long.
    Engine::Sha256Digest digest = Sha256(crypto, pair.verifier);
    pair.challenge = URLEncode(Engine::Base64Encode(digest.data(), digest.size()));
    return pair;
}

// Returns nothing when there is no crypto service or it yields no bytes; there is no fallback to a
// weaker random source.
std::optional<ZBDLoginController::PKCE> ZBDLoginController::GeneratePKCE() {
    Engine::Crypto* crypto = GetServices().crypto;
    if (!crypto) {
        Engine::Log::Error("[ZBDLoginController] no secure random source in this build");
        return std::nullopt;
    }
    auto bytes = crypto->SecureRandomBytes(kVerifierBytes);
    if (!bytes) {
        return std::nullopt;
    }
    return PKCEFromBytes(*crypto, *bytes);
}

// The name is matched without regard to case, and the value comes back as it stands, without
// percent-decoding. In "?code=abc&state=x", "code" starts its value at 6 and the '&' at 9 ends it,
// giving "abc"; "state" has no '&' after it and takes the rest. A missing parameter gives nullopt,
// an empty one an empty string.
std::optional<std::string> ZBDLoginController::getParam(const std::string& url,
                                                        const std::string& param) {
    std::string key = param + "=";
    auto found = std::search(url.begin(), url.end(), key.begin(), key.end(),
                             [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    if (found == url.end()) {
        return std::nullopt;
    }
    size_t start = static_cast<size_t>(found - url.begin()) + key.size();
    size_t end = url.find('&', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// PKCE allows 43 to 128 unreserved characters. PKCEFromBytes produces exactly 43 from 32 bytes, so
// the lower bound must not be raised; an empty stored value fails here.
bool ZBDLoginController::IsValidCodeVerifier(const std::string& verifier) {
    return verifier.size() >= 43 && verifier.size() <= 128 &&
           std::all_of(verifier.begin(), verifier.end(),
                       [](char c) { return IsUnreserved(static_cast<unsigned char>(c)); });
}

std::string ZBDLoginController::PercentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // The byte is unsigned, so the shift gives an index from 0 to 15. '/' is 0x2F and
            // becomes "%2F".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string ZBDLoginController::GuidText(const std::vector<uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::vector<uint8_t> b = bytes;
    // Shorter input is padded with zeros and longer input cut, so the fixed indexes below stay in
    // range.
    b.resize(kGuidBytes, 0);
    // Version 4 (random) and the RFC 4122 variant.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
    // The masks keep the random low bits: 0xFF in byte 6 becomes 0x4F, and in byte 8 it becomes
    // 0xBF.
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
    std::string text;
    for (size_t i = 0; i < kGuidBytes; ++i) {
        // Hyphens before these bytes give the usual 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kHex[b[i] >> 4];
        text += kHex[b[i] & 0x0F];
    }
    return text;
}

std::string ZBDLoginController::AuthorizeUrl(const std::string& challenge,
                                             const std::string& state) const {
    // Only the redirect URL is percent-encoded. The challenge and state made here hold nothing but
    // URL-safe characters, while clientId goes in as it is and must be URL-safe already. baseUrl
    // and authorizePath are joined without a separator.
    return baseUrl + authorizePath + "?redirect_uri=" + PercentEncode(redirectUrl) +
           "&scope=user&client_id=" + clientId + "&response_type=code&code_challenge=" + challenge +
           "&code_challenge_method=S256&state=" + state;
}

void ZBDLoginController::StartLogin() {
    Engine::Services& services = GetServices();
    if (baseUrl.empty()) {
        Engine::Log::Error("[ZBDLoginController] no ZBD base URL is set; no login");
        return;
    }
    std::optional<PKCE> pkce = GeneratePKCE();
    std::optional<std::vector<uint8_t>> stateBytes =
        pkce && services.crypto ? services.crypto->SecureRandomBytes(kGuidBytes) : std::nullopt;
    // Both random values must exist before anything is stored, so a failure here leaves an earlier
    // pending login untouched.
    if (!pkce || !stateBytes) {
        Engine::Log::Error("[ZBDLoginController] no login without secure random values");
        return;
    }
    std::string state = GuidText(*stateBytes);
    if (services.prefs) {
        // A new login overwrites the pending one; a redirect from an older browser page then fails
        // the state comparison.
        services.prefs->SetString(kVerifierKey, pkce->verifier);
        services.prefs->SetString(kStateKey, state);
        // The browser may outlive the app: the pending login must survive it.
        services.prefs->Flush();
    }
    std::string url = AuthorizeUrl(pkce->challenge, state);
    // Cut at the '?', so the state and the challenge do not reach the log.
    Engine::Log::Info("zbdOauthUrl:" + url.substr(0, url.find('?')));
    if (services.device) {
        services.device->OpenUrl(url);
    }
}

void ZBDLoginController::onDeepLinkActivated(const std::string& url) {
    ContinueLogin(url);
}

void ZBDLoginController::ContinueLogin(const std::string& url) {
    // An empty redirectUrl would be found in every URL, so it is ruled out first.
    if (redirectUrl.empty() || url.find(redirectUrl) == std::string::npos) {
        return;
    }
    Engine::PreferenceStore* prefs = GetServices().prefs;
    if (!prefs) {
        return;
    }
    std::string storedState = prefs->GetString(kStateKey);
    std::optional<std::string> returnedState = getParam(url, "state");
    // An empty stored state means that no login is pending; without that test a redirect with an
    // empty "state=" would match it. The raw value can be compared because GuidText writes only
    // hex digits and hyphens.
    if (storedState.empty() || !returnedState || *returnedState != storedState) {
        Engine::Log::Warning(
            "[ZBDLoginController] a redirect that answers no pending login is ignored");
        return;
    }
    // The verifier must be read before its key is deleted below. The code stays unset if the
    // redirect carries none, and is then sent as null.
    WaitingRedirect redirect{getParam(url, "code"), prefs->GetString(kVerifierKey)};
    // Used once: neither a replay nor a second delivery of this redirect is accepted.
    prefs->DeleteKey(kStateKey);
    prefs->DeleteKey(kVerifierKey);
    prefs->Flush();
    // The stored pair is already deleted, so a rejection here or below ends this login and the
    // player has to start a new one.
    if (!IsValidCodeVerifier(redirect.verifier)) {
        Engine::Log::Error(
            "[ZBDLoginController] the stored verifier is not a PKCE verifier; "
            "log in again");
        return;
    }
    // A code is printable ASCII (the server takes nothing else); other bytes could not even be
    // written into the script's JSON arguments.
    if (redirect.code && !std::all_of(redirect.code->begin(), redirect.code->end(), [](char c) {
            return c >= 0x21 && c <= 0x7e;
        })) {
        Engine::Log::Error(
            "[ZBDLoginController] the redirect's code holds bytes other than printable ASCII; "
            "log in again");
        return;
    }
    if (!WalletLoggedIn()) {
        Engine::Log::Info("[ZBDLoginController] the ZBD login waits for the wallet's login");
        // Replaces a redirect that was already waiting; Update sends the newest once the wallet is
        // logged in.
        waiting = std::move(redirect);
        return;
    }
    // Drops an older redirect still waiting, so Update does not send it after this one.
    waiting.reset();
    SendUserData(redirect);
}

void ZBDLoginController::SendUserData(const WaitingRedirect& redirect) {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    // OAuth requires the same redirect URI here as in the authorize request, so both take it from
    // redirectUrl.
    nlohmann::json args = {{"client_id", clientId},
                           {"code_verifier", redirect.verifier},
                           {"grant_type", "authorization_code"},
                           {"redirect_uri", redirectUrl},
                           {"code", redirect.code ? nlohmann::json(*redirect.code) : nullptr}};
    Engine::ExecuteCloudScriptRequest request;
    request.functionName = "getUserData";
    request.functionParameterJson = args.dump();
    request.generatePlayStreamEvent = true;
    backend->ExecuteCloudScript(
        request, this,
        [this](const Engine::ExecuteCloudScriptResult& result) {
            Engine::Log::Info("Successfully executed cloud script.");
            std::string why;
            std::optional<RootObject> record =
                ReadSucceededRootObject(result.functionResultJson, &why);
            // Reaching this callback only means that the script call went through. The script's
            // own result decides about the login, so LoggedIn is set after this check.
            if (!record) {
                Engine::Log::Error("[ZBDLoginController] the ZBD login did not complete: " + why);
                return;
            }
            LoggedIn = true;
            // The gamer tag is public at ZBD; the e-mail stays out of logs.
            Engine::Log::Info("[ZBDLoginController] logged in to ZBD as " + record->data.gamertag);
            if (Engine::Text* email = emailGuard.Resolve(emailText)) {
                email->text = record->data.email;
            }
            if (Engine::Text* tag = gamerTagGuard.Resolve(GamerTagText)) {
                tag->text = record->data.gamertag;
            }
        },
        [](const Engine::PlayFabError& error) {
            Engine::Log::Error("Failed to execute cloud script. Error: " +
                               error.GenerateErrorReport());
        });
}
