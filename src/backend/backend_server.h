// orbelle-backend's HTTP side: the PlayFab Client wire subset, the world-time routes and the health
// check, over cpp-httplib, on one Store. The same object runs inside the game (the embedded
// default) and as the orbelle-backend process.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backend/store.h"

namespace Backend {

// The world's time as the server sees it. Called from the server's threads: it must be safe to
// call from any thread.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// The server-internal limits on what the cloud scripts credit. The defaults are far above what
// honest play reaches; DeriveLimits raises the award bounds to what the shipped content can give.
struct Limits {
    // The largest single "LC" credit (any source) and "PT" credit.
    int64_t largestDiamondAward = 1000;
    int64_t largestPointAward = 10;
    // Per account and server day, "LC" by source ("level", "referral", "offer:…" share "offer",
    // "daily", "wheel"); a source not listed uses `otherDiamondBudget`.
    std::map<std::string, int64_t> dailyDiamondBudget = {
        {"level", 50000}, {"offer", 20000}, {"daily", 5000}, {"wheel", 20000}};
    int64_t otherDiamondBudget = 5000;
    int64_t dailyPointBudget = 2000;
    // Requests per account per minute before APIClientRequestRateLimitExceeded.
    int requestsPerMinute = 600;
    // A referral counts only from an account at most this old, and pays a referrer at most
    // `referrerDailyCap` a day.
    int64_t referralWindowSeconds = 7 * 24 * 3600;
    int64_t referrerDailyCap = 320 * 20;
};

// Where the shipped title content lies (each file optional).
struct TitleContentFiles {
    std::filesystem::path titleData;     // {"key": "value", …}
    std::filesystem::path catalogTasks;  // {"Catalog": [CatalogItem, …]}
    std::filesystem::path news;          // {"News": [{"Title","Body"[,"Timestamp"]}, …]}
    // The game's catalogue, read only to bound the level award.
    std::filesystem::path gameCatalog;
};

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
    // One line per request (route, account, status, ms); never a ticket, code or e-mail. Called
    // from the server's threads, serialised by the server. Empty: standard error.
    std::function<void(const std::string&)> requestLog;
    // Worker threads and keep-alive requests per connection, sized for 50 busy clients.
    int threads = 64;
    int keepAliveRequests = 10000;
    // Replaces the derived limits when set.
    std::optional<Limits> limits;
};

class BackendServer {
  public:
    BackendServer(std::unique_ptr<Store> store, ServerOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Loads the title content and binds; false with the reason in `error`. Serves on its own
    // threads until Stop.
    bool Start(std::string* error);
    // Blocks serving until Stop is called from elsewhere (for the orbelle-backend process).
    void Wait();
    void Stop();

    int Port() const;
    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;
    Store& GetStore();
    const Limits& GetLimits() const;
    // The account id a login with `customId` has, or would get, on this server.
    std::string AccountIdFor(const std::string& customId);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The limits for this content: the defaults, with the award bounds raised to cover the largest
// award the shipped catalogue (a pack's MaxAmountDimond) and offers (an item's "LC" price) can
// give.
Limits DeriveLimits(const TitleContentFiles& content);

// The title content files inside a content folder laid out like the shipped one:
// backend/title_data.json, backend/catalog_tasks.json, backend/news.json and catalog.json.
TitleContentFiles TitleContentIn(const std::filesystem::path& contentDir);

}  // namespace Backend
