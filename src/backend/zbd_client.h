// The server's calls to ZBD: the OAuth code exchange, the user behind a token, and payments to a
// ZBD user with our idempotency id, over libcurl (TLS verified against the system's store). The
// same code talks to the sandbox and to the real service; only the base URL differs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Backend {

struct ZbdTokens {
    std::string accessToken;
    std::string refreshToken;
    std::string tokenType;
    std::string scope;
    int64_t expiresIn = 0;
};

struct ZbdUser {
    std::string id;
    std::string email;
    std::string gamertag;
};

// What a call learnt: the value, or why there is none (a text fit for the player's log: never a
// token, code or secret).
template <class T>
struct ZbdAnswer {
    std::optional<T> value;
    std::string problem;
};

// Paid and Failed are sure; Unknown means the payment may or may not have happened (no answer in
// time, a server error); NotFound is ZBD saying it has no payment with that id.
enum class PaymentState { Paid, Failed, Unknown, NotFound };

struct PaymentReport {
    PaymentState state = PaymentState::Unknown;
    std::string detail;
};

struct ZbdEndpoint {
    // Ends with "/".
    std::string baseUrl;
    std::string oauthPath = "v0/oauth2";
    std::string clientId;
    std::string clientSecret;
    std::string redirectUri;
    std::string apiKey;
    std::chrono::milliseconds timeout{10000};
};

// Safe from any thread; every call blocks for at most the endpoint's timeout.
class ZbdClient {
  public:
    explicit ZbdClient(ZbdEndpoint endpoint);

    // POST {oauth}/token with the authorization code and its PKCE verifier.
    ZbdAnswer<ZbdTokens> ExchangeCode(const std::string& code, const std::string& verifier) const;
    // GET {oauth}/user.
    ZbdAnswer<ZbdUser> FetchUser(const std::string& accessToken) const;
    // Pays `amountMsat` to the ZBD user `zbdUserId`: looks up its current gamertag, then sends the
    // payment carrying `reference` as its internal id. A failure before the payment was sent is
    // Failed.
    PaymentReport Pay(const std::string& reference, const std::string& zbdUserId,
                      int64_t amountMsat, const std::string& description) const;
    // What ZBD knows of the payment sent with `reference`.
    PaymentReport Lookup(const std::string& reference) const;

    const ZbdEndpoint& Endpoint() const { return endpoint; }

  private:
    ZbdEndpoint endpoint;
};

// `text` percent-encoded for a URL path segment or query value (RFC 3986 unreserved kept).
std::string PercentEncode(const std::string& text);

}  // namespace Backend
