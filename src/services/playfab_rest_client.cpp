// The PlayFab Client REST calls: request bodies, envelopes, the session ticket and its renewal.
#include "services/playfab_rest_client.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/json_text.h"

namespace Services {
namespace {

using nlohmann::json;

// Turns backend calls into JSON POSTs and their answers into typed results. Each public call gives
// a body and a data handler to Post, which packs them into a shared Call for Send; the web
// service's answer arrives in Answered. The handler parses the data, throwing ResponseError on a
// wrong shape, and returns a closure that runs the caller's callback. A login stores the session
// ticket and its own request body. When the service refuses a session, RenewSessionThenResend
// replays that login and sends the waiting calls again, so a login has to succeed before renewal
// is possible.
struct ResponseError {
    std::string message;
};

constexpr const char* kSdkName = "OrbelleRest-1.0";
// Writing JSON back out recurses once per level; no result of ours comes near this.
constexpr int kMaxResultDepth = 64;

// How deeply arrays and objects nest in `value`, counted without recursion.
int NestingDepth(const json& value) {
    int deepest = 0;
    // The open nodes are kept as pointers on an explicit stack, with the root at depth 1. A plain
    // number yields 0, [] yields 1 and [[1]] yields 2, since only arrays and objects count.
    std::vector<std::pair<const json*, int>> open = {{&value, 1}};
    while (!open.empty()) {
        auto [node, depth] = open.back();
        open.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth);
        // Stops at the first node past the limit, so the result is exact only up to 64; beyond
        // that it just says "too deep".
        if (deepest > kMaxResultDepth) {
            return deepest;
        }
        for (const json& child : *node) {
            open.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

// Code 0 marks a failure that has no usable HTTP answer behind it. The web service's own text is
// preferred when there is one.
Engine::PlayFabError ConnectionError(const Engine::WebResponse& response) {
    return {0, "ConnectionError", 0,
            response.error.empty() ? std::string("no answer") : response.error};
}

// For answers that arrived but cannot be used: the HTTP status is kept, while errorCode stays 0
// because the service named no error.
Engine::PlayFabError BadAnswer(int httpCode, const std::string& why) {
    return {httpCode, "InvalidResponse", 0, why};
}

// Decides by the error's name, not its number, so an envelope without a name never starts a
// renewal.
bool IsSessionError(const Engine::PlayFabError& error) {
    return error.error == "NotAuthenticated" || error.error == "InvalidSessionTicket";
}

// The reference points into `object` and is valid only as long as that is. A field that is present
// but null passes here, so callers check the type themselves.
const json& Field(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) {
        throw ResponseError{std::string("the answer lacks ") + name};
    }
    return *it;
}

std::string StringField(const json& object, const char* name) {
    const json& value = Field(object, name);
    if (!value.is_string()) {
        throw ResponseError{std::string(name) + " is not a string"};
    }
    return value.get<std::string>();
}

// Absent, null and wrongly typed fields all become an empty string, so callers cannot tell these
// cases apart.
std::string OptionalString(const json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One bad amount rejects the whole table. 5 is accepted, while 5.0 and "5" throw; an empty object
// gives an empty map.
std::map<std::string, int64_t> CurrencyTable(const json& table, const char* name) {
    if (!table.is_object()) {
        throw ResponseError{std::string(name) + " is not an object"};
    }
    std::map<std::string, int64_t> amounts;
    for (const auto& [code, amount] : table.items()) {
        if (!amount.is_number_integer()) {
            throw ResponseError{std::string(name) + "." + code + " is not a whole number"};
        }
        amounts[code] = amount.get<int64_t>();
    }
    return amounts;
}

json InfoRequestJson(const Engine::InfoRequestParameters& p) {
    // Every flag is sent: the service marks all ten as required.
    return {{"GetUserAccountInfo", p.getUserAccountInfo},
            {"GetUserInventory", p.getUserInventory},
            {"GetUserVirtualCurrency", p.getUserVirtualCurrency},
            {"GetUserData", p.getUserData},
            {"GetUserReadOnlyData", p.getUserReadOnlyData},
            {"GetCharacterInventories", p.getCharacterInventories},
            {"GetCharacterList", p.getCharacterList},
            {"GetTitleData", p.getTitleData},
            {"GetPlayerStatistics", p.getPlayerStatistics},
            {"GetPlayerProfile", p.getPlayerProfile}};
}

// The error of an answer that is not a success envelope.
Engine::PlayFabError EnvelopeError(int httpCode, const json& body) {
    Engine::PlayFabError error;
    // The envelope's own code wins over the HTTP status: HTTP 200 with a body code of 400 reports
    // 400. The contains test must come first, since operator[] on a const object requires the key
    // to exist.
    error.httpCode = body.contains("code") && body["code"].is_number_integer()
                         ? body["code"].get<int>()
                         : httpCode;
    error.error = OptionalString(body, "error");
    // Callers therefore always get a name to test, even from an object with no error fields at
    // all.
    if (error.error.empty()) {
        error.error = "UnknownError";
    }
    if (body.contains("errorCode") && body["errorCode"].is_number_integer()) {
        error.errorCode = body["errorCode"].get<int>();
    }
    error.errorMessage = OptionalString(body, "errorMessage");
    return error;
}

}  // namespace

// Everything needed to send one call, and to send it again. The shared pointer keeps it alive
// while it waits for an answer or a renewal. The body is stored as text, so a resend repeats it
// exactly; the ticket is not stored, because it may have changed by then.
struct PlayFabRestClient::Call {
    std::string name;
    std::string body;
    Engine::WebOwner owner;
    // May dangle once the owner is gone, so it is passed on only after `owner` has reported that
    // it is alive.
    const Engine::Component* ownerPointer = nullptr;
    bool authenticated = true;
    // Limits each call to one renewal; a second session error goes to the caller.
    bool renewed = false;
    DataHandler onData;
    Failed failed;
};

PlayFabRestClient::PlayFabRestClient(Engine::Web& webService, PlayFabSettings clientSettings)
    : web(webService), settings(std::move(clientSettings)) {
    // Send adds "/Client/" itself, so every trailing slash is removed, not just one. An empty URL
    // stays empty.
    while (!settings.baseUrl.empty() && settings.baseUrl.back() == '/') {
        settings.baseUrl.pop_back();
    }
}

std::string PlayFabRestClient::HostedTitleUrl(const std::string& titleId) {
    return "https://" + titleId + ".playfabapi.com";
}

// Serializes the body once and bundles it with the handlers. `onData` sees only the data of a
// success envelope; `failed` gets connection, envelope and parse errors and may be empty.
void PlayFabRestClient::Post(const std::string& callName, const json& body,
                             const Engine::Component* owner, bool authenticated, DataHandler onData,
                             Failed failed) {
    auto call = std::make_shared<Call>();
    call->name = callName;
    call->body = body.dump();
    call->owner = Engine::WebOwner(owner);
    call->ownerPointer = owner;
    call->authenticated = authenticated;
    call->onData = std::move(onData);
    call->failed = std::move(failed);
    Send(std::move(call));
}

// Serves first sends and resends alike, building the request afresh from the call each time.
void PlayFabRestClient::Send(std::shared_ptr<Call> call) {
    Engine::WebRequest request;
    request.method = "POST";
    request.url = settings.baseUrl + "/Client/" + call->name;
    request.headers = {{"Content-Type", "application/json; charset=utf-8"},
                       {"Accept", "application/json"},
                       {"X-PlayFabSDK", kSdkName}};
    // The ticket is read at sending time, which is how a resend picks up the renewed one. Logins
    // skip the header.
    if (call->authenticated) {
        request.headers.emplace_back("X-Authorization", sessionTicket);
    }
    request.body = call->body;
    request.timeout = settings.timeout;
    if (!call->owner.Alive()) {
        return;  // a resend after renewal for an owner that has gone since
    }
    // The closure shares ownership of `call`, so it survives until Answered has run.
    web.Send(std::move(request), call->ownerPointer,
             [this, call](const Engine::WebResponse& response) { Answered(call, response); });
}

// Sorts an answer in stages: no usable connection, not a JSON object, an error envelope, then data
// the handler rejects. Each stage ends in at most one callback, except that a refused session may
// go to renewal instead.
void PlayFabRestClient::Answered(std::shared_ptr<Call> call, const Engine::WebResponse& response) {
    auto fail = [&](const Engine::PlayFabError& error) {
        if (call->failed) {
            call->failed(error);
        }
    };
    if (!response.Answered() || !response.error.empty()) {
        fail(ConnectionError(response));
        return;
    }
    // Text that does not parse becomes a JSON null, so the object test below covers it along with
    // arrays and plain values.
    json body = Engine::ParseJsonText(response.body).value_or(json());
    if (!body.is_object()) {
        fail(BadAnswer(response.status, "the answer to " + call->name +
                                            " is not a JSON object (HTTP " +
                                            std::to_string(response.status) + ")"));
        return;
    }
    auto code = body.find("code");
    // All the signs of success must agree. HTTP 200 with a code of "200" as a string, or without a
    // data object, is treated as an error envelope.
    bool success = response.status == 200 && code != body.end() && code->is_number_integer() &&
                   code->get<int64_t>() == 200 && body.contains("data") && body["data"].is_object();
    if (!success) {
        Engine::PlayFabError error = EnvelopeError(response.status, body);
        // Logins are sent unauthenticated, so a refused login cannot start another renewal.
        // Without a stored login body there is nothing to replay, and the error goes straight to
        // the caller.
        if (call->authenticated && !call->renewed && IsSessionError(error) && lastLoginBody) {
            RenewSessionThenResend(call, error);
            return;
        }
        fail(error);
        return;
    }
    // The caller's own code runs after the parse, so its faults are not taken for a bad answer
    // (nor answered twice).
    std::function<void()> deliver;
    try {
        deliver = call->onData(body["data"]);
    } catch (const ResponseError& e) {
        fail(BadAnswer(response.status, call->name + ": " + e.message));
        return;
    } catch (const json::exception& e) {
        fail(BadAnswer(response.status, call->name + ": " + e.what()));
        return;
    }
    // Runs outside the try block, so an exception from the caller's callback is not caught here.
    if (deliver) {
        deliver();
    }
}

// One login serves every call refused while it is under way. If three calls are refused together,
// the first starts the login, the other two only queue, and all three are resent after it.
void PlayFabRestClient::RenewSessionThenResend(std::shared_ptr<Call> call,
                                               const Engine::PlayFabError& error) {
    // Set before queueing, so that a resend refused again fails in Answered and does not loop.
    call->renewed = true;
    waitingForRenewal.push_back(call);
    if (renewing) {
        return;
    }
    renewing = true;
    auto login = std::make_shared<Call>();
    login->name = "LoginWithCustomID";
    login->body = *lastLoginBody;
    // Keeps the old ticket out of the login's headers and keeps the login itself from being
    // renewed.
    login->authenticated = false;
    login->onData = [this](const json& data) -> std::function<void()> {
        // The ticket is stored while parsing, before the returned closure resends anything. If the
        // field is missing, StringField throws and the waiting calls take the failure path below.
        sessionTicket = StringField(data, "SessionTicket");
        return [this] {
            // Cleared before the resends, so a later session error can start a new renewal.
            renewing = false;
            // The queue is emptied into a local first, so the loop does not walk a vector that new
            // calls may be added to. The clear leaves the moved-from member in a definite empty
            // state.
            auto waiting = std::move(waitingForRenewal);
            waitingForRenewal.clear();
            for (auto& resend : waiting) {
                Send(resend);
            }
        };
    };
    // A failed renewal hands each waiting call its original session error.
    login->failed = [this, error](const Engine::PlayFabError&) {
        renewing = false;
        auto waiting = std::move(waitingForRenewal);
        waitingForRenewal.clear();
        for (auto& stranded : waiting) {
            // These callbacks run under the login's request, which was sent with no owner, so each
            // call's own owner has to be checked here.
            if (stranded->failed && stranded->owner.Alive()) {
                // `error` was captured from the call that started the renewal; calls that queued
                // behind it receive the same value.
                stranded->failed(error);
            }
        }
    };
    Send(login);
}

// Sends the login without a ticket and, on success, replaces the stored session. Until then the
// earlier ticket and login body stay in use.
void PlayFabRestClient::LoginWithCustomID(const Engine::LoginWithCustomIDRequest& request,
                                          const Engine::Component* owner,
                                          Done<Engine::LoginResult> done, Failed failed) {
    json body = {{"TitleId", settings.titleId},
                 {"CustomId", request.customId},
                 {"CreateAccount", request.createAccount}};
    if (request.infoRequestParameters) {
        body["InfoRequestParameters"] = InfoRequestJson(*request.infoRequestParameters);
    }
    // Kept so that a renewal repeats this login exactly, including its CreateAccount flag and info
    // request.
    std::string bodyText = body.dump();
    Post(
        "LoginWithCustomID", body, owner, false,
        [this, bodyText, done = std::move(done)](const json& data) {
            Engine::LoginResult result;
            result.playFabId = StringField(data, "PlayFabId");
            std::string ticket = StringField(data, "SessionTicket");
            if (data.contains("NewlyCreated") && data["NewlyCreated"].is_boolean()) {
                result.newlyCreated = data["NewlyCreated"].get<bool>();
            }
            auto payload = data.find("InfoResultPayload");
            // The payload is optional, and without it the result's currencies keep their default.
            // A currency table that is present but malformed fails the whole login.
            if (payload != data.end() && payload->is_object() &&
                payload->contains("UserVirtualCurrency")) {
                result.userVirtualCurrency =
                    CurrencyTable((*payload)["UserVirtualCurrency"], "UserVirtualCurrency");
            }
            // Assigned only after all parsing has succeeded, so a malformed answer leaves the
            // previous ticket and login body as a matching pair.
            sessionTicket = ticket;
            lastLoginBody = bodyText;
            // The closure owns the finished result and tolerates an empty `done`, as do the other
            // calls' closures.
            return [done, result = std::move(result)] {
                if (done) {
                    done(result);
                }
            };
        },
        std::move(failed));
}

void PlayFabRestClient::GetTitleData(const Engine::Component* owner,
                                     Done<std::map<std::string, std::string>> done, Failed failed) {
    Post(
        "GetTitleData", json::object(), owner, true,
        [done = std::move(done)](const json& data) {
            std::map<std::string, std::string> values;
            auto table = data.find("Data");
            // Missing or null Data counts as a title without entries and delivers an empty map;
            // any other non-object is an error.
            if (table != data.end() && !table->is_null()) {
                if (!table->is_object()) {
                    throw ResponseError{"Data is not an object"};
                }
                for (const auto& [key, value] : table->items()) {
                    // One value that is not a string fails the whole call, so no partial map is
                    // delivered.
                    if (!value.is_string()) {
                        throw ResponseError{"Data." + key + " is not a string"};
                    }
                    values[key] = value.get<std::string>();
                }
            }
            return [done, values = std::move(values)] {
                if (done) {
                    done(values);
                }
            };
        },
        std::move(failed));
}

void PlayFabRestClient::GetUserData(const Engine::Component* owner,
                                    Done<std::map<std::string, Engine::UserDataRecord>> done,
                                    Failed failed) {
    Post(
        "GetUserData", json::object(), owner, true,
        [done = std::move(done)](const json& data) {
            std::map<std::string, Engine::UserDataRecord> records;
            auto table = data.find("Data");
            if (table != data.end() && !table->is_null()) {
                if (!table->is_object()) {
                    throw ResponseError{"Data is not an object"};
                }
                for (const auto& [key, record] : table->items()) {
                    if (!record.is_object()) {
                        throw ResponseError{"Data." + key + " is not a record"};
                    }
                    // A record must be an object, but its fields are lenient: {"Value": "7"} gives
                    // "7" with an empty date and permission.
                    records[key] = {OptionalString(record, "Value"),
                                    OptionalString(record, "LastUpdated"),
                                    OptionalString(record, "Permission")};
                }
            }
            return [done, records = std::move(records)] {
                if (done) {
                    done(records);
                }
            };
        },
        std::move(failed));
}

// The success envelope alone confirms the write; its data is not read.
void PlayFabRestClient::UpdateUserData(const std::map<std::string, std::string>& values,
                                       const std::string& permission,
                                       const Engine::Component* owner, Done<Empty> done,
                                       Failed failed) {
    json body = {{"Data", values}, {"Permission", permission}};
    Post(
        "UpdateUserData", body, owner, true,
        [done = std::move(done)](const json&) {
            return [done] {
                if (done) {
                    done(Empty{});
                }
            };
        },
        std::move(failed));
}

// Confirms only that the answer holds an AccountInfo object. None of its contents reach the
// caller.
void PlayFabRestClient::GetAccountInfo(const std::string& playFabId, const Engine::Component* owner,
                                       Done<Empty> done, Failed failed) {
    Post(
        "GetAccountInfo", json{{"PlayFabId", playFabId}}, owner, true,
        [done = std::move(done)](const json& data) {
            if (!Field(data, "AccountInfo").is_object()) {
                throw ResponseError{"AccountInfo is not an object"};
            }
            return [done] {
                if (done) {
                    done(Empty{});
                }
            };
        },
        std::move(failed));
}

// Reads just the currency balances out of the inventory answer. Unlike at login, the table is
// required here, so its absence is an error and not an empty result.
void PlayFabRestClient::GetUserInventory(const Engine::Component* owner,
                                         Done<std::map<std::string, int64_t>> done, Failed failed) {
    Post(
        "GetUserInventory", json::object(), owner, true,
        [done = std::move(done)](const json& data) {
            auto currencies = CurrencyTable(Field(data, "VirtualCurrency"), "VirtualCurrency");
            return [done, currencies = std::move(currencies)] {
                if (done) {
                    done(currencies);
                }
            };
        },
        std::move(failed));
}

// Delivers the entries in the order received. One malformed entry fails the whole catalog, so
// callers never see a shortened list.
void PlayFabRestClient::GetCatalogItems(const std::string& catalogVersion,
                                        const Engine::Component* owner,
                                        Done<std::vector<Engine::CatalogItem>> done,
                                        Failed failed) {
    Post(
        "GetCatalogItems", json{{"CatalogVersion", catalogVersion}}, owner, true,
        [done = std::move(done)](const json& data) {
            const json& catalog = Field(data, "Catalog");
            if (!catalog.is_array()) {
                throw ResponseError{"Catalog is not a list"};
            }
            std::vector<Engine::CatalogItem> items;
            for (const json& entry : catalog) {
                if (!entry.is_object()) {
                    throw ResponseError{"a Catalog entry is not an object"};
                }
                Engine::CatalogItem item;
                // The id is the one required text; missing display texts or image URLs become
                // empty strings.
                item.itemId = StringField(entry, "ItemId");
                item.displayName = OptionalString(entry, "DisplayName");
                item.description = OptionalString(entry, "Description");
                item.itemImageUrl = OptionalString(entry, "ItemImageUrl");
                // An item without prices is kept with its default table, but a price that is not a
                // whole number rejects the answer.
                if (entry.contains("VirtualCurrencyPrices")) {
                    item.virtualCurrencyPrices =
                        CurrencyTable(entry["VirtualCurrencyPrices"], "VirtualCurrencyPrices");
                }
                items.push_back(std::move(item));
            }
            return [done, items = std::move(items)] {
                if (done) {
                    done(items);
                }
            };
        },
        std::move(failed));
}

// `count` is sent as given, and the answer's length is not checked against it. Every text of an
// entry is optional, but each entry must be an object.
void PlayFabRestClient::GetTitleNews(int count, const Engine::Component* owner,
                                     Done<std::vector<Engine::TitleNewsItem>> done, Failed failed) {
    Post(
        "GetTitleNews", json{{"Count", count}}, owner, true,
        [done = std::move(done)](const json& data) {
            const json& news = Field(data, "News");
            if (!news.is_array()) {
                throw ResponseError{"News is not a list"};
            }
            std::vector<Engine::TitleNewsItem> items;
            for (const json& entry : news) {
                if (!entry.is_object()) {
                    throw ResponseError{"a News entry is not an object"};
                }
                items.push_back({OptionalString(entry, "NewsId"), OptionalString(entry, "Title"),
                                 OptionalString(entry, "Body"),
                                 OptionalString(entry, "Timestamp")});
            }
            return [done, items = std::move(items)] {
                if (done) {
                    done(items);
                }
            };
        },
        std::move(failed));
}

// Checks the argument locally, sends the call, then splits the answer into a script error for
// `failed` or a result for `done`.
void PlayFabRestClient::ExecuteCloudScript(const Engine::ExecuteCloudScriptRequest& request,
                                           const Engine::Component* owner,
                                           Done<Engine::ExecuteCloudScriptResult> done,
                                           Failed failed) {
    json body = {{"FunctionName", request.functionName}};
    // An empty argument text leaves FunctionParameter out altogether, whereas the text "null"
    // parses and is sent as a JSON null.
    if (!request.functionParameterJson.empty()) {
        std::optional<json> parameter = Engine::ParseJsonText(request.functionParameterJson);
        if (!parameter) {
            if (failed) {
                failed({0, "InvalidParams", 1000,
                        "the argument of " + request.functionName + " is not JSON"});
            }
            return;
        }
        body["FunctionParameter"] = std::move(*parameter);
    }
    if (request.generatePlayStreamEvent) {
        body["GeneratePlayStreamEvent"] = true;
    }
    // A script's own failure arrives inside a normal answer; it must take the error path, or a
    // refused credit or cash-out would look done.
    auto scriptFailed = failed;
    // The handler holds its own copy of the failure callback, because the original moves into Post
    // for connection and envelope errors.
    Post(
        "ExecuteCloudScript", body, owner, true,
        [done = std::move(done), scriptFailed](const json& data) -> std::function<void()> {
            auto error = data.find("Error");
            if (error != data.end() && !error->is_null()) {
                // Starts from defaults that stand when Error is not an object or names nothing.
                // The 200 reflects that the HTTP exchange itself succeeded.
                Engine::PlayFabError scriptError{200, "CloudScriptError", 0, ""};
                if (error->is_object()) {
                    std::string name = OptionalString(*error, "Error");
                    if (!name.empty()) {
                        scriptError.error = name;
                    }
                    scriptError.errorMessage = OptionalString(*error, "Message");
                }
                // Only this name gets a number: "JavascriptException" reports 1099, and any other
                // script error keeps 0.
                if (scriptError.error == "JavascriptException") {
                    scriptError.errorCode = 1099;
                }
                // Returned, not called on the spot, so that the callback runs after Answered has
                // left its try block.
                return [scriptFailed, scriptError] {
                    if (scriptFailed) {
                        scriptFailed(scriptError);
                    }
                };
            }
            Engine::ExecuteCloudScriptResult result;
            result.functionName = OptionalString(data, "FunctionName");
            auto value = data.find("FunctionResult");
            // A script that returns nothing is still a success; functionResultJson then keeps its
            // default.
            if (value != data.end() && !value->is_null()) {
                // Must run before dump, which recurses once per level. A depth of 64 passes; 65
                // throws, and Answered reports it as an invalid response.
                if (NestingDepth(*value) > kMaxResultDepth) {
                    throw ResponseError{"FunctionResult is nested deeper than " +
                                        std::to_string(kMaxResultDepth)};
                }
                result.functionResultJson = value->dump();
            }
            return [done, result = std::move(result)] {
                if (done) {
                    done(result);
                }
            };
        },
        std::move(failed));
}

}  // namespace Services
