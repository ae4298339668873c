// ClientApi's calls after login: title data, user data, account info, inventory, catalogue,
// news and cloud scripts.
#include <algorithm>

#include "backend/client_api.h"
#include "backend/playfab_envelope.h"
#include "backend/request_fields.h"
#include "backend/world_time.h"

namespace Backend {
namespace {

using nlohmann::json;

// Answers the calls a logged-in player makes to read or change data. Handle passes each handler
// the parsed body, the Caller it has authenticated, or both; the handler reads optional fields,
// throws ApiFailure for a request it refuses, and returns the bare data that Handle wraps. What
// another player may see is decided here, by the permission of a data entry and by whether the
// account is the caller's own. The helpers at the end build balances, title data and user data
// records, and the login's InfoResultPayload uses them too, so a change there alters both answers.
constexpr size_t kMaxKeysPerUpdate = 10;
// Measured in bytes and inclusive: a value of 10,240 bytes is accepted and one of 10,241 is
// refused. Keys are measured with CodePointCount instead.
constexpr size_t kMaxValueBytes = 10 * 1024;
constexpr size_t kMaxKeyLength = 256;
constexpr int64_t kDefaultNewsCount = 10;
constexpr int64_t kMaxNewsCount = 100;

bool Wanted(const std::optional<std::vector<std::string>>& keys, const std::string& key) {
    // No list means everything, while an empty list selects nothing.
    return !keys || std::find(keys->begin(), keys->end(), key) != keys->end();
}

// A user data key as stored: trimmed, and refused when it cannot be one.
std::string CheckedKey(const std::string& raw) {
    // Both searches find the same kind of character, so if first is npos the key is all blanks and
    // becomes empty. For "  score " first is 2 and last is 6, and the five characters from 2 give
    // "score".
    size_t first = raw.find_first_not_of(" \t\r\n");
    size_t last = raw.find_last_not_of(" \t\r\n");
    std::string key = first == std::string::npos ? "" : raw.substr(first, last - first + 1);
    if (key.empty()) {
        throw ApiFailure(Errors::InvalidParams("User data keys must not be empty."));
    }
    // Tested after trimming, so leading blanks cannot hide the mark: " !x" is refused like "!x".
    if (key[0] == '!') {
        throw ApiFailure(Errors::InvalidParams("User data keys must not start with \"!\"."));
    }
    if (HasControlCharacter(key)) {
        throw ApiFailure(Errors::InvalidParams("User data keys must not hold control characters."));
    }
    if (CodePointCount(key) > kMaxKeyLength) {
        throw ApiFailure(Errors::InvalidParams("User data keys must be at most " +
                                               std::to_string(kMaxKeyLength) + " characters."));
    }
    return key;
}

// Absent means Private. The result has one spelling for each choice because UserDataRecords
// compares the stored text with "Public" exactly; other spellings, such as "PUBLIC", are refused.
std::string CheckedPermission(const std::optional<std::string>& permission) {
    if (!permission || *permission == "Private" || *permission == "private") {
        return "Private";
    }
    if (*permission == "Public" || *permission == "public") {
        return "Public";
    }
    throw ApiFailure(Errors::InvalidParams("Permission must be \"Public\" or \"Private\"."));
}

}  // namespace

json ClientApi::GetTitleData(const json& body) {
    return {{"Data", TitleDataValues(OptionalStringList(body, "Keys"))}};
}

json ClientApi::GetUserData(const json& body, const Caller& caller) {
    std::optional<std::vector<std::string>> keys = OptionalStringList(body, "Keys");
    std::optional<std::string> target = OptionalString(body, "PlayFabId");
    std::optional<int64_t> ifChangedFrom = OptionalInteger(body, "IfChangedFromDataVersion");
    std::string playFabId = caller.playFabId;
    bool publicOnly = false;
    // An empty id or the caller's own is treated as no target, which keeps private entries
    // visible. Another player's id must exist and limits the answer to public entries.
    if (target && !target->empty() && *target != caller.playFabId) {
        if (!store.AccountById(*target)) {
            throw ApiFailure(Errors::AccountNotFound());
        }
        playFabId = *target;
        publicOnly = true;
    }
    // Read before the records on purpose: if an update lands in between, the client holds newer
    // data under an older version and fetches again next time. The other order could pair old data
    // with the new version and hide the change.
    uint32_t version = store.UserDataVersion(playFabId);
    // The version is widened so that the comparison is signed. With version 7, a client sending 7
    // gets an empty Data, and one sending 6 or -1 gets the records.
    bool unchanged = ifChangedFrom && static_cast<int64_t>(version) <= *ifChangedFrom;
    json data = unchanged ? json::object() : UserDataRecords(playFabId, keys, publicOnly);
    return {{"Data", std::move(data)}, {"DataVersion", version}};
}

json ClientApi::UpdateUserData(const json& body, const Caller& caller) {
    const json* data = OptionalObject(body, "Data");
    std::optional<std::vector<std::string>> toRemove = OptionalStringList(body, "KeysToRemove");
    std::string permission = CheckedPermission(OptionalString(body, "Permission"));
    // Counted before names are merged, so a key listed in both Data and KeysToRemove counts twice
    // towards the ten.
    size_t keyCount = (data ? data->size() : 0) + (toRemove ? toRemove->size() : 0);
    if (keyCount > kMaxKeysPerUpdate) {
        throw ApiFailure(Errors::InvalidParams("At most " + std::to_string(kMaxKeysPerUpdate) +
                                               " keys can change in one call."));
    }
    // An entry without a value means removal. Everything is checked and gathered here before the
    // single store call, so one bad key or value leaves the whole request unapplied.
    std::map<std::string, std::optional<std::string>> changes;
    if (data) {
        for (const auto& [rawKey, value] : data->items()) {
            // Keys that differ only in outer blanks become one entry, and the later one replaces
            // the earlier.
            std::string key = CheckedKey(rawKey);
            if (value.is_null()) {
                changes[key] = std::nullopt;
            } else if (!value.is_string()) {
                throw ApiFailure(Errors::InvalidParams("Data values must be text or null."));
            } else if (value.get_ref<const std::string&>().size() > kMaxValueBytes) {
                throw ApiFailure(Errors::InvalidParams("A user data value must be at most " +
                                                       std::to_string(kMaxValueBytes) + " bytes."));
            } else {
                changes[key] = value.get<std::string>();
            }
        }
    }
    // Runs after Data, so a key named in both ends up removed. The names are trimmed by the same
    // rule as on saving, or a padded name would miss its entry.
    for (const std::string& rawKey : toRemove.value_or(std::vector<std::string>{})) {
        changes[CheckedKey(rawKey)] = std::nullopt;
    }
    // With nothing to change the store is only read, and the current version is returned.
    uint32_t version = changes.empty() ? store.UserDataVersion(caller.playFabId)
                                       : store.UpdateUserData(caller.playFabId, changes, permission,
                                                              caller.nowUnix);
    return {{"DataVersion", version}};
}

json ClientApi::GetAccountInfo(const json& body, const Caller& caller) {
    std::optional<std::string> target = OptionalString(body, "PlayFabId");
    // The other lookup fields are refused only when PlayFabId is absent; otherwise the id decides
    // and they are ignored.
    if (!target) {
        for (const char* other : {"Username", "Email", "TitleDisplayName"}) {
            if (OptionalString(body, other)) {
                throw ApiFailure(Errors::InvalidParams(
                    std::string("Accounts are looked up by PlayFabId only, not by ") + other +
                    "."));
            }
        }
    }
    std::string playFabId = target && !target->empty() ? *target : caller.playFabId;
    std::optional<Account> account = store.AccountById(playFabId);
    if (!account) {
        throw ApiFailure(Errors::AccountNotFound());
    }
    // Naming one's own id explicitly counts as own, so the custom id is included then too.
    return {{"AccountInfo", AccountInfo(*account, playFabId == caller.playFabId)}};
}

json ClientApi::GetUserInventory(const Caller& caller) {
    return {{"Inventory", json::array()},
            {"VirtualCurrency", VirtualCurrency(caller.playFabId)},
            {"VirtualCurrencyRechargeTimes", json::object()}};
}

json ClientApi::GetCatalogItems(const json& body) {
    std::optional<std::string> version = OptionalString(body, "CatalogVersion");
    // An absent version differs from "Tasks" as well, so it gets an empty catalogue and not an
    // error.
    if (version != "Tasks") {
        return {{"Catalog", json::array()}};
    }
    // A copy, because the loaded content is shared by all requests and the picture paths are
    // rewritten below.
    json items = content.tasksCatalog;
    // A picture this server serves is named by its path; its port is known only now.
    for (json& item : items) {
        std::string url = item.value("ItemImageUrl", "");
        // With "ball.png" the result is the public base followed by "/catalog/ball.png"; a value
        // holding "://" is already complete and stays as it is.
        if (!url.empty() && url.find("://") == std::string::npos) {
            item["ItemImageUrl"] = options.publicBaseUrl + "/catalog/" + url;
        }
    }
    return {{"Catalog", std::move(items)}};
}

json ClientApi::GetTitleNews(const json& body) {
    // Out-of-range counts are pulled in, not refused: 500 becomes 100 and -3 becomes 0. This also
    // makes the cast to int below lossless.
    int64_t count = std::clamp(OptionalInteger(body, "Count").value_or(kDefaultNewsCount),
                               int64_t{0}, kMaxNewsCount);
    json news = json::array();
    if (count > 0) {
        for (const NewsItem& item : store.LatestNews(static_cast<int>(count))) {
            news.push_back({{"NewsId", item.newsId},
                            {"Title", item.title},
                            {"Body", item.body},
                            {"Timestamp", PlayFabDate(item.timestampUnix)}});
        }
    }
    return {{"News", std::move(news)}};
}

json ClientApi::ExecuteCloudScript(const json& body, const Caller& caller) {
    std::optional<std::string> name = OptionalString(body, "FunctionName");
    if (!name || name->empty()) {
        throw ApiFailure(Errors::InvalidParams("FunctionName is required."));
    }
    // Must come before Run, which treats a name it does not recognise as a withdrawal.
    if (!CloudScripts::Has(*name)) {
        throw ApiFailure(Errors::CloudScriptNotFound(name->substr(0, 64)));
    }
    // Checked for its type only: this server keeps no event stream.
    OptionalBool(body, "GeneratePlayStreamEvent");
    // An absent parameter becomes null. Scripts that need an argument record refuse it, while
    // getPoints never looks at it.
    json parameter = body.contains("FunctionParameter") ? body["FunctionParameter"] : json();

    // A steady clock, since the world clock can be replaced or adjusted and could give a negative
    // duration.
    auto started = std::chrono::steady_clock::now();
    ScriptCall call{caller.playFabId, caller.nowUnix, ServerDay(titleZone, caller.now)};
    ScriptOutcome outcome = scripts.Run(*name, parameter, call);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    json data = {{"FunctionName", *name},
                 {"Revision", 1},
                 {"Logs", json::array()},
                 {"ExecutionTimeSeconds", took.count()},
                 {"ProcessorTimeSeconds", took.count()},
                 {"MemoryConsumedBytes", 0},
                 {"APIRequestsIssued", 0},
                 {"HttpRequestsIssued", 0}};
    if (outcome.refusal) {
        // As on the hosted service: a script's own failure is a normal result with Error set.
        data["Error"] = {
            {"Error", "JavascriptException"}, {"Message", *outcome.refusal}, {"StackTrace", ""}};
    } else if (outcome.result) {
        // With neither a refusal nor a result, the answer carries neither Error nor
        // FunctionResult.
        data["FunctionResult"] = *outcome.result;
    }
    return data;
}

json ClientApi::VirtualCurrency(const std::string& playFabId) {
    // The zeros are starting values that stored balances overwrite; other currencies the store
    // returns are added beside them.
    json currencies = {{"LC", 0}, {"PT", 0}};
    for (const auto& [currency, amount] : store.Balances(playFabId)) {
        currencies[currency] = amount;
    }
    return currencies;
}

json ClientApi::TitleDataValues(const std::optional<std::vector<std::string>>& keys) {
    json values = json::object();
    for (const auto& [key, value] : store.TitleData()) {
        // The limits live beside the client's title data; naming them does not reveal them.
        if (Wanted(keys, key) && !IsInternalTitleDataKey(key)) {
            values[key] = value;
        }
    }
    return values;
}

json ClientApi::UserDataRecords(const std::string& playFabId,
                                const std::optional<std::vector<std::string>>& keys,
                                bool publicOnly) {
    json records = json::object();
    for (const auto& [key, entry] : store.UserData(playFabId)) {
        // A private entry of another player is skipped without an error, even when it was asked
        // for by name.
        if (Wanted(keys, key) && (!publicOnly || entry.permission == "Public")) {
            records[key] = {{"Value", entry.value},
                            {"LastUpdated", PlayFabDate(entry.lastUpdatedUnix)},
                            {"Permission", entry.permission}};
        }
    }
    return records;
}

}  // namespace Backend
