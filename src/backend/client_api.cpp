// ClientApi's frame: the checks in the hosted service's order (known call, session, rate, body),
// so a mistake gets the error a client already handles; the dispatch, and the login.
#include "backend/client_api.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "backend/json_limits.h"
#include "backend/playfab_envelope.h"
#include "backend/request_fields.h"
#include "backend/session_tickets.h"

namespace Backend {
namespace {

using nlohmann::json;

// Turns one client request into one reply, whether the call succeeds or fails. Handle is the
// entry: it screens the call's name, fixes the time, resolves the ticket to an account, charges
// the rate limit and parses the body before Dispatch picks the handler. Handlers return plain data
// or throw ApiFailure, and Handle alone wraps the outcome in an envelope with its status. Caller
// carries the account and the time between these steps. Login fills in the account itself, because
// it arrives without a ticket, and charges a limiter of its own. The names in this set match
// exactly, case included.
const std::set<std::string> kCalls = {"LoginWithCustomID", "GetTitleData",   "GetUserData",
                                      "UpdateUserData",    "GetAccountInfo", "GetUserInventory",
                                      "GetCatalogItems",   "GetTitleNews",   "ExecuteCloudScript"};

constexpr size_t kMaxCustomIdLength = 100;

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has, so
    // a shorter b would be read past its end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, and a plain char above
               // 127 can be negative; the cast rules that out.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Keeps an echoed name short enough for an error message.
std::string Shortened(const std::string& text) {
    return text.size() <= 64 ? text : text.substr(0, 64) + "…";
}

}  // namespace

// Both limiters take the same requestsPerMinute but count apart: logins are keyed by custom id and
// the other calls by account, so logging in does not use up the account's calls.
ClientApi::ClientApi(Store& s, AccountIds& ids, const ServerOptions& o, const Limits& l,
                     const date::time_zone& zone, const TitleContent& c, WallClock wallClock,
                     const ZbdScripts& zbd)
    : store(s),
      accountIds(ids),
      options(o),
      titleZone(zone),
      content(c),
      clock(std::move(wallClock)),
      sessions(s),
      scripts(s, l, c.tasksCatalog, zbd),
      rateLimiter(l.requestsPerMinute),
      loginRateLimiter(l.requestsPerMinute) {}

bool ClientApi::IsCall(const std::string& call) {
    return kCalls.count(call) > 0;
}

ClientReply ClientApi::Handle(const ClientRequest& request) {
    ClientReply reply;
    Caller caller;
    try {
        // Refused before the clock, the store or a limiter is touched, so an unknown name costs
        // the account nothing from its allowance.
        if (!IsCall(request.call)) {
            throw ApiFailure(Errors::UnknownCall("/Client/" + Shortened(request.call)));
        }
        // One reading serves the handlers in two forms: the seconds go into stored times and the
        // full time point gives a script its server day, so the two cannot fall on different sides
        // of midnight.
        caller.now = clock();
        caller.nowUnix =
            std::chrono::floor<std::chrono::seconds>(caller.now).time_since_epoch().count();
        if (request.call != "LoginWithCustomID") {
            caller.playFabId = Authenticate(request.ticket, caller.nowUnix);
            reply.accountId = caller.playFabId;
            // Charged before the body is parsed, so a malformed body still uses up a request. The
            // key is the account and not the ticket: several sessions of one player share one
            // allowance.
            CheckRate(rateLimiter, caller.playFabId);
        }
        json body = ParseRequestBody(request.body);
        json data = Dispatch(request.call, body, caller);
        reply.envelope = SuccessEnvelope(std::move(data));
    } catch (const ApiFailure& failure) {
        reply.httpStatus = failure.error.httpStatus;
        reply.envelope = ErrorEnvelope(failure.error);
    } catch (const std::exception& e) {
        // The database's text is not sent to clients: it may name internal tables or values.
        reply.internalError = e.what();
        ApiError error = Errors::InternalServerError();
        reply.httpStatus = error.httpStatus;
        reply.envelope = ErrorEnvelope(error);
    }
    // Set after the catch blocks so that a failed call names its account too: a login that found
    // its account but could not issue a ticket is still logged under it.
    reply.accountId = caller.playFabId;
    return reply;
}

json ClientApi::Dispatch(const std::string& call, const json& body, Caller& caller) {
    if (call == "LoginWithCustomID") {
        return LoginWithCustomID(body, caller);
    }
    if (call == "GetTitleData") {
        return GetTitleData(body);
    }
    if (call == "GetUserData") {
        return GetUserData(body, caller);
    }
    if (call == "UpdateUserData") {
        return UpdateUserData(body, caller);
    }
    if (call == "GetAccountInfo") {
        return GetAccountInfo(body, caller);
    }
    if (call == "GetUserInventory") {
        return GetUserInventory(caller);
    }
    if (call == "GetCatalogItems") {
        return GetCatalogItems(body);
    }
    if (call == "GetTitleNews") {
        return GetTitleNews(body);
    }
    // Reached by elimination, relying on the IsCall check in Handle. A name added to kCalls
    // without a branch above would run as a cloud script.
    return ExecuteCloudScript(body, caller);
}

std::string ClientApi::Authenticate(const std::optional<std::string>& ticket, int64_t nowUnix) {
    // An absent and an empty ticket get the same error; a ticket that is sent but resolves to no
    // account gets a different one below.
    if (!ticket || ticket->empty()) {
        throw ApiFailure(Errors::NotAuthenticated());
    }
    std::optional<std::string> account = sessions.Resolve(*ticket, nowUnix);
    if (!account) {
        throw ApiFailure(Errors::InvalidSessionTicket());
    }
    return *account;
}

void ClientApi::CheckRate(RateLimiter& limiter, const std::string& key) {
    // Whole microseconds divided by a floating-point million keep the fraction of a second:
    // 1,500,000 becomes 1.5.
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(clock().time_since_epoch());
    int retryAfter = 0;
    if (!limiter.Allow(key, micros.count() / 1e6, &retryAfter)) {
        throw ApiFailure(Errors::RateLimited(retryAfter));
    }
}

json ClientApi::LoginWithCustomID(const json& body, Caller& caller) {
    std::optional<std::string> titleId = OptionalString(body, "TitleId");
    if (!titleId) {
        throw ApiFailure(Errors::InvalidParams("TitleId is required."));
    }
    // Case does not matter here: with the default title, "orbelle" is accepted as "ORBELLE".
    if (!EqualsIgnoringCase(*titleId, options.titleId)) {
        throw ApiFailure(Errors::InvalidTitleId("TitleId \"" + Shortened(*titleId) +
                                                "\" is not the title this server serves."));
    }
    // An absent CustomId becomes an empty one, so a single check refuses both.
    std::string customId = OptionalString(body, "CustomId").value_or("");
    if (customId.empty()) {
        throw ApiFailure(Errors::InvalidParams("CustomId is required."));
    }
    if (CodePointCount(customId) > kMaxCustomIdLength) {
        throw ApiFailure(Errors::InvalidParams("CustomId must be at most 100 characters."));
    }
    if (HasControlCharacter(customId)) {
        throw ApiFailure(Errors::InvalidParams("CustomId must not hold control characters."));
    }
    // Before the store is touched: every login writes a session.
    CheckRate(loginRateLimiter, customId);
    // As on the hosted service, an absent CreateAccount does not create.
    bool createAccount = OptionalBool(body, "CreateAccount").value_or(false);
    // Both options are read before the account lookup, so a request refused for one of them leaves
    // no new account behind. Null means no payload was asked for.
    const json* infoRequest = OptionalObject(body, "InfoRequestParameters");

    LoginRecord record;
    // A known custom id logs in whatever CreateAccount says, and record.newlyCreated keeps its
    // default.
    if (std::optional<Account> existing = store.AccountByCustomId(customId)) {
        record.account = *existing;
    } else if (!createAccount) {
        throw ApiFailure(Errors::AccountNotFound(
            "No account has this CustomId; log in with CreateAccount true to make one."));
    } else {
        // The whole record is the store's answer, newlyCreated included. Another login with the
        // same id may have come in since the lookup above, so this method must not assume that it
        // made the account.
        record = store.FindOrCreateAccount(customId, accountIds.NewId(customId), caller.nowUnix);
    }
    // Filled in before the ticket is issued, so that Handle can name the account even if a later
    // step throws.
    caller.playFabId = record.account.playFabId;

    json data;
    data["PlayFabId"] = record.account.playFabId;
    data["SessionTicket"] = sessions.Issue(record.account.playFabId, caller.nowUnix);
    data["NewlyCreated"] = record.newlyCreated;
    // The store keeps no login history: this login's time stands in for the previous one.
    data["LastLoginTime"] = PlayFabDate(caller.nowUnix);
    data["SettingsForUser"] = {
        {"NeedsAttribution", false}, {"GatherDeviceInfo", false}, {"GatherFocusInfo", false}};
    if (infoRequest) {
        data["InfoResultPayload"] = InfoResultPayload(*infoRequest, record.account);
    }
    return data;
}

json ClientApi::InfoResultPayload(const json& parameters, const Account& account) {
    // A flag that is absent counts as false, so each optional part must be asked for by name.
    auto asked = [&](const char* name) { return OptionalBool(parameters, name).value_or(false); };
    json payload;
    // The hosted service sends the account info whatever was asked for; clients rely on it.
    payload["AccountInfo"] = AccountInfo(account, true);
    if (asked("GetUserVirtualCurrency")) {
        payload["UserVirtualCurrency"] = VirtualCurrency(account.playFabId);
        payload["UserVirtualCurrencyRechargeTimes"] = json::object();
    }
    if (asked("GetUserInventory")) {
        payload["UserInventory"] = json::array();
    }
    if (asked("GetUserData")) {
        // The account is the one logging in, so private entries are included.
        payload["UserData"] = UserDataRecords(
            account.playFabId, OptionalStringList(parameters, "UserDataKeys"), false);
        payload["UserDataVersion"] = store.UserDataVersion(account.playFabId);
    }
    if (asked("GetTitleData")) {
        payload["TitleData"] = TitleDataValues(OptionalStringList(parameters, "TitleDataKeys"));
    }
    return payload;
}

json ClientApi::AccountInfo(const Account& account, bool own) {
    // The store's one creation time fills Created in both places and FirstLogin, since an account
    // comes into being during its first login.
    std::string created = PlayFabDate(account.createdUnix);
    json info = {{"PlayFabId", account.playFabId},
                 {"Created", created},
                 {"TitleInfo",
                  {{"Created", created},
                   {"FirstLogin", created},
                   {"Origination", "CustomId"},
                   {"isBanned", false}}}};
    // The custom id is the player's device id: only its owner sees it.
    if (own) {
        info["CustomIdInfo"] = {{"CustomId", account.customId}};
    }
    return info;
}

}  // namespace Backend
