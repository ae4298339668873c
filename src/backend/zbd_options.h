// Where the server's ZBD calls go and with which credentials: the sandbox it serves itself under
// /zbd/ (the embedded server's default), or the real service at a base URL.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Backend {

struct ZbdOptions {
    // Serve the stand-in ZBD under /zbd/ and send the ZBD calls there.
    bool sandbox = true;
    // The real service's base, ending with "/" (for example "https://api.zebedee.io/"); used
    // when `sandbox` is off. Empty then: "getUserData" and "withdraw" refuse, ZBD not being set
    // up.
    std::string baseUrl;
    // The OAuth routes' prefix under the base ("v0/oauth2" or "v1/oauth2").
    std::string oauthPath = "v0/oauth2";
    // The app's OAuth client at ZBD and its registered redirect URI: the game's own settings
    // must match them (the sandbox accepts only these).
    std::string clientId = "orbelle-game";
    std::string redirectUri = "orbelle://zbd";
    // Secrets from the server's environment, never from content files or the game. With the
    // sandbox, empty ones are made at random at each start.
    std::string clientSecret;
    std::string apiKey;
    // 64 hex digits sealing the stored ZBD tokens (AES-256-GCM). Empty: a random key for this
    // run, so tokens stored by an earlier run can no longer be opened (nothing here needs them
    // after the login: withdrawals pay the linked user id).
    std::string tokenKeyHex;
    // How long one call to ZBD may take; a payment without an answer by then has an unknown
    // outcome.
    std::chrono::milliseconds timeout{10000};
    // With the sandbox, a payment of unknown outcome that it still reports as unknown to it this
    // long after it was booked never arrived, and is refunded. A real ZBD's "not found" is not
    // trusted: such a payment stays pending for an operator (`payouts list`).
    int64_t unknownPaymentGraceSeconds = 600;
    // How often the server asks ZBD about every pending withdrawal on its own (besides each
    // account's next "withdraw" or "getPoints"); 0: never.
    std::chrono::seconds settleInterval{300};
};

}  // namespace Backend
