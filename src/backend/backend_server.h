// orbelle-backend's HTTP side: the part of PlayFab's Client API the game uses, the world-time
// routes and the health check, over cpp-httplib, on one Store. The same object runs inside the game
// (the embedded default) and as the orbelle-backend process.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backend/limits.h"
#include "backend/store.h"
#include "backend/title_content.h"
#include "backend/zbd_options.h"

namespace Backend {

// The world's time as the server sees it. Called from the server's threads: it must be safe to
// call from any thread.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    // 0: an ephemeral port, read back with Port().
    int port = 0;
    std::string titleId = "ORBELLE";
    // IANA zone of /timemanager.php and of "once per server day".
    std::string titleZone = "UTC";
    TitleContentFiles content;
    // When set, account ids follow from it and the custom id (repeatable scripted runs); otherwise
    // they are random.
    std::optional<std::string> accountIdSeed;
    // The world clock; the system clock when empty.
    WallClock clock;
    // One line per request (route, account, status, ms); never a ticket, code or e-mail. Start
    // also reports malformed internal title data here. Called from the server's threads,
    // serialised by the server. Empty: standard error.
    std::function<void(const std::string&)> requestLog;
    // Worker threads (each serves one connection at a time) and keep-alive requests per
    // connection, sized for 50 busy clients.
    int threads = 64;
    int keepAliveRequests = 10000;
    // How long an idle keep-alive connection is kept open (at least 1 s).
    int keepAliveSeconds = 5;
    // The base URL clients reach this server at (behind a proxy: the proxy's), written before the
    // relative picture paths of the catalogue. Empty: BaseUrl(), known once Start has bound.
    std::string publicBaseUrl;
    // When set, the limits exactly as given (for tests): nothing is seeded into or read from the
    // internal title data. Otherwise Start seeds the limits derived from `content` as internal
    // title data (missing keys only) and uses the stored values; a change takes effect at the
    // next start.
    std::optional<Limits> limits;
    // The ZBD side of "getUserData" and "withdraw": by default the sandbox this server serves
    // under /zbd/ (what the embedded server uses).
    ZbdOptions zbd;
};

class ZbdSandbox;

class BackendServer {
  public:
    BackendServer(std::unique_ptr<Store> store, ServerOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Loads the title content and the limits, and binds; false with the reason in `error`. Serves
    // on its own threads until Stop.
    bool Start(std::string* error);
    // Blocks serving until Stop is called from elsewhere (for the orbelle-backend process).
    void Wait();
    void Stop();

    int Port() const;
    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;
    Store& GetStore();
    // The limits in force (the defaults before Start).
    const Limits& GetLimits() const;
    // The base of the ZBD this server pays through, ending with "/": "BaseUrl()/zbd/" with the
    // sandbox, the configured one otherwise, empty when none. The game's authorize URL is this
    // base followed by "v0/oauth2/authorize?...". Valid after Start.
    std::string ZbdBaseUrl() const;
    // The sandbox (to make payments fail or hang); none when this server serves none.
    ZbdSandbox* Sandbox();
    // Settles the pending withdrawals whose outcome ZBD now knows; returns how many.
    int SettlePendingWithdrawals();
    // The account id a login with `customId` has, or would get, on this server.
    std::string AccountIdFor(const std::string& customId);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Backend
