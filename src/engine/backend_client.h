// The backend service as the rewards code sees it: the nine PlayFab Client calls it makes, each
// ending in exactly one callback on the main thread (success with its result, or an error), unless
// the owner component is destroyed first. Implemented over Web by Services::PlayFabRestClient.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Component;

struct PlayFabError {
    // The HTTP status (0 when no answer came).
    int httpCode = 0;
    // The PlayFab error name ("NotAuthenticated", "JavascriptException"…), or "ConnectionError".
    std::string error;
    int errorCode = 0;
    std::string errorMessage;
    // One line for a log: name, code and message.
    std::string GenerateErrorReport() const;
};

// Which parts of the account a login also returns.
struct InfoRequestParameters {
    bool getUserAccountInfo = false;
    bool getUserInventory = false;
    bool getUserVirtualCurrency = false;
    bool getUserData = false;
    bool getUserReadOnlyData = false;
    bool getCharacterInventories = false;
    bool getCharacterList = false;
    bool getTitleData = false;
    bool getPlayerStatistics = false;
    bool getPlayerProfile = false;
};

struct LoginWithCustomIDRequest {
    std::string customId;
    bool createAccount = true;
    std::optional<InfoRequestParameters> infoRequestParameters;
};

struct LoginResult {
    std::string playFabId;
    bool newlyCreated = false;
    // The payload's UserVirtualCurrency; empty when no payload was asked for.
    std::map<std::string, int64_t> userVirtualCurrency;
};

struct UserDataRecord {
    std::string value;
    std::string lastUpdated;
    std::string permission;
};

struct CatalogItem {
    std::string itemId;
    std::string displayName;
    std::string description;
    std::string itemImageUrl;
    std::map<std::string, int64_t> virtualCurrencyPrices;
};

struct TitleNewsItem {
    std::string newsId;
    std::string title;
    std::string body;
    std::string timestamp;
};

struct ExecuteCloudScriptRequest {
    std::string functionName;
    // The argument record as a JSON object's text; empty sends no parameter.
    std::string functionParameterJson;
    bool generatePlayStreamEvent = false;
};

struct ExecuteCloudScriptResult {
    std::string functionName;
    // The function's result as JSON text; none when it returned nothing.
    std::optional<std::string> functionResultJson;
};

class BackendClient {
  public:
    template <typename Result>
    using Done = std::function<void(const Result&)>;
    using Failed = std::function<void(const PlayFabError&)>;
    // For calls whose result is only success.
    struct Empty {};

    virtual ~BackendClient() = default;

    // Logs in; later calls carry the session it returns. Remembered, so an expired session is
    // renewed with the same request once and the call resent.
    virtual void LoginWithCustomID(const LoginWithCustomIDRequest& request, const Component* owner,
                                   Done<LoginResult> done, Failed failed) = 0;
    // Every title data key and its value.
    virtual void GetTitleData(const Component* owner, Done<std::map<std::string, std::string>> done,
                              Failed failed) = 0;
    // The caller's own user data.
    virtual void GetUserData(const Component* owner,
                             Done<std::map<std::string, UserDataRecord>> done, Failed failed) = 0;
    // Sets keys of the caller's user data with one permission ("Public" or "Private").
    virtual void UpdateUserData(const std::map<std::string, std::string>& data,
                                const std::string& permission, const Component* owner,
                                Done<Empty> done, Failed failed) = 0;
    // Succeeds when an account with this id exists.
    virtual void GetAccountInfo(const std::string& playFabId, const Component* owner,
                                Done<Empty> done, Failed failed) = 0;
    // The caller's virtual currencies.
    virtual void GetUserInventory(const Component* owner, Done<std::map<std::string, int64_t>> done,
                                  Failed failed) = 0;
    virtual void GetCatalogItems(const std::string& catalogVersion, const Component* owner,
                                 Done<std::vector<CatalogItem>> done, Failed failed) = 0;
    virtual void GetTitleNews(int count, const Component* owner,
                              Done<std::vector<TitleNewsItem>> done, Failed failed) = 0;
    // Succeeds only when the script ran without an error; a script's own failure (which the
    // service reports inside a normal answer) takes the error path with its error name.
    virtual void ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                                    const Component* owner, Done<ExecuteCloudScriptResult> done,
                                    Failed failed) = 0;
};

}  // namespace Engine
