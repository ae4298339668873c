// The PlayFab Client calls behind POST /Client/{Call}: the session check, the per-account rate
// limit, and the nine calls. Free of HTTP plumbing: BackendServer hands it the call's name, the
// body text and the ticket, and sends back the status and envelope it answers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "backend/account_ids.h"
#include "backend/backend_server.h"
#include "backend/cloud_scripts.h"
#include "backend/rate_limiter.h"
#include "backend/session_tickets.h"
#include "backend/store.h"
#include "backend/title_content.h"

namespace Backend {

struct ClientRequest {
    // The part of the path after /Client/.
    std::string call;
    std::string body;
    // The X-Authorization header; none when it was not sent.
    std::optional<std::string> ticket;
};

struct ClientReply {
    int httpStatus = 200;
    // The success or error envelope.
    nlohmann::json envelope;
    // The caller's account for the request log; empty when not known.
    std::string accountId;
    // Why an internal failure happened, for the operator's log only (never sent to the client).
    std::string internalError;
};

class ClientApi {
  public:
    // Keeps references to everything it is given: all must outlive it. `clock` is never empty.
    ClientApi(Store& store, AccountIds& accountIds, const ServerOptions& options,
              const Limits& limits, const date::time_zone& titleZone, const TitleContent& content,
              WallClock clock, const ZbdScripts& zbd);

    // Answers one call. Never throws: a database failure answers InternalServerError.
    // Safe from any thread.
    ClientReply Handle(const ClientRequest& request);
    static bool IsCall(const std::string& call);

  private:
    // What a handler sees of the request.
    struct Caller {
        std::string playFabId;
        int64_t nowUnix = 0;
        std::chrono::system_clock::time_point now;
    };

    nlohmann::json Dispatch(const std::string& call, const nlohmann::json& body, Caller& caller);
    std::string Authenticate(const std::optional<std::string>& ticket, int64_t nowUnix);
    // Takes one request of `key` from `limiter`; throws ApiFailure (RateLimited) when none is left.
    void CheckRate(RateLimiter& limiter, const std::string& key);

    nlohmann::json LoginWithCustomID(const nlohmann::json& body, Caller& caller);
    nlohmann::json InfoResultPayload(const nlohmann::json& parameters, const Account& account);
    nlohmann::json GetTitleData(const nlohmann::json& body);
    nlohmann::json GetUserData(const nlohmann::json& body, const Caller& caller);
    nlohmann::json UpdateUserData(const nlohmann::json& body, const Caller& caller);
    nlohmann::json GetAccountInfo(const nlohmann::json& body, const Caller& caller);
    nlohmann::json GetUserInventory(const Caller& caller);
    nlohmann::json GetCatalogItems(const nlohmann::json& body);
    nlohmann::json GetTitleNews(const nlohmann::json& body);
    nlohmann::json ExecuteCloudScript(const nlohmann::json& body, const Caller& caller);

    // The account's balances with "LC" and "PT" always present.
    nlohmann::json VirtualCurrency(const std::string& playFabId);
    nlohmann::json AccountInfo(const Account& account, bool own);
    // Every title data value, or only `keys` when given.
    nlohmann::json TitleDataValues(const std::optional<std::vector<std::string>>& keys);
    nlohmann::json UserDataRecords(const std::string& playFabId,
                                   const std::optional<std::vector<std::string>>& keys,
                                   bool publicOnly);

    Store& store;
    AccountIds& accountIds;
    const ServerOptions& options;
    const date::time_zone& titleZone;
    const TitleContent& content;
    WallClock clock;
    SessionTickets sessions;
    CloudScripts scripts;
    // Per account; logins, which have no account yet, per custom id.
    RateLimiter rateLimiter;
    RateLimiter loginRateLimiter;
};

}  // namespace Backend
