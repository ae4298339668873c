// A stand-in ZBD served under /zbd/ by the backend itself, so the whole login and withdrawal run
// offline over the same HTTP the real service gets: an authorize page with Approve and Deny, a
// token endpoint checking PKCE S256, the client and its redirect URI, single-use codes, the user
// endpoint, the gamertag lookup, and payments that are recorded in the store. Tests and scripts
// can make the next payments fail or hang past the caller's timeout.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "backend/store.h"

namespace httplib {
class Server;
}

namespace Backend {

struct SandboxCredentials {
    std::string clientId;
    std::string clientSecret;
    std::string redirectUri;
    std::string apiKey;
};

// What the sandbox does with a payment it is sent.
enum class PaymentFault {
    // Refuses it for sure (an empty project wallet): nothing is paid.
    Fail,
    // Records nothing and answers only after `hangFor`: the payer cannot know.
    HangUnpaid,
    // Pays it, then answers only after `hangFor`: the payer cannot know.
    HangPaid,
};

class ZbdSandbox {
  public:
    // The sandbox user an approval logs in when the authorize request names none.
    static constexpr std::string_view kDefaultUser = "orbelle-player";

    // Keeps `store` by reference. `nowUnix` gives the world clock.
    ZbdSandbox(Store& store, SandboxCredentials credentials, std::function<int64_t()> nowUnix);

    // Adds the /zbd/ routes.
    void Register(httplib::Server& server);
    // The log's name for a /zbd/ path (ids in the path replaced); empty when not a sandbox route.
    static std::string LoggedRoute(const std::string& path);

    // The next payments meet these faults, one each, in order.
    void QueuePaymentFault(PaymentFault fault);
    // How long a hanging answer waits; set it past the payer's timeout.
    void SetHangTime(std::chrono::milliseconds time);

    struct User {
        std::string id;
        std::string email;
        std::string gamertag;
    };
    // The sandbox user called `name` (its id and e-mail follow from the name).
    static User UserNamed(const std::string& name);

  private:
    struct Grant {
        std::string challenge;
        std::string redirectUri;
        std::string user;
        int64_t expiresUnix = 0;
    };

    Store& store;
    SandboxCredentials credentials;
    std::function<int64_t()> now;
    std::mutex mutex;
    // Codes not yet presented, by code.
    std::map<std::string, Grant> grants;
    // Access token → user name.
    std::map<std::string, std::string> tokens;
    // User id → user name, of every user the sandbox has logged in (and the default one).
    std::map<std::string, std::string> users;
    std::deque<PaymentFault> faults;
    std::chrono::milliseconds hangFor{2000};
};

}  // namespace Backend
