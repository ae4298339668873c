// The backend client over web requests, speaking the PlayFab Client REST wire: POST
// {base}/Client/{Call} with a JSON body and the session ticket in X-Authorization, answered by the
// success or error envelope. The base is a hosted title's URL or an orbelle-backend's.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/backend_client.h"
#include "engine/web.h"

namespace Services {

struct PlayFabSettings {
    // "https://TITLE.playfabapi.com" or an orbelle-backend URL, without a trailing slash.
    std::string baseUrl;
    std::string titleId;
    // Each call's limit; none: the web service's own.
    std::optional<std::chrono::milliseconds> timeout;
};

class PlayFabRestClient : public Engine::BackendClient {
  public:
    // `web` outlives the client.
    PlayFabRestClient(Engine::Web& web, PlayFabSettings settings);

    // The hosted service's URL for a title id.
    static std::string HostedTitleUrl(const std::string& titleId);

    void LoginWithCustomID(const Engine::LoginWithCustomIDRequest& request,
                           const Engine::Component* owner, Done<Engine::LoginResult> done,
                           Failed failed) override;
    void GetTitleData(const Engine::Component* owner, Done<std::map<std::string, std::string>> done,
                      Failed failed) override;
    void GetUserData(const Engine::Component* owner,
                     Done<std::map<std::string, Engine::UserDataRecord>> done,
                     Failed failed) override;
    void UpdateUserData(const std::map<std::string, std::string>& data,
                        const std::string& permission, const Engine::Component* owner,
                        Done<Empty> done, Failed failed) override;
    void GetAccountInfo(const std::string& playFabId, const Engine::Component* owner,
                        Done<Empty> done, Failed failed) override;
    void GetUserInventory(const Engine::Component* owner, Done<std::map<std::string, int64_t>> done,
                          Failed failed) override;
    void GetCatalogItems(const std::string& catalogVersion, const Engine::Component* owner,
                         Done<std::vector<Engine::CatalogItem>> done, Failed failed) override;
    void GetTitleNews(int count, const Engine::Component* owner,
                      Done<std::vector<Engine::TitleNewsItem>> done, Failed failed) override;
    // An argument that is not JSON is the caller's fault, not the network's: it fails before this
    // returns, and nothing is sent.
    void ExecuteCloudScript(const Engine::ExecuteCloudScriptRequest& request,
                            const Engine::Component* owner,
                            Done<Engine::ExecuteCloudScriptResult> done, Failed failed) override;

    // True once a login has succeeded (the session may since have expired).
    bool HasSession() const { return !sessionTicket.empty(); }

  private:
    // Reads a success envelope's data and returns how to hand the result over; throws
    // ResponseError when the data lacks what the call needs.
    using DataHandler = std::function<std::function<void()>(const nlohmann::json& data)>;

    struct Call;
    void Post(const std::string& callName, const nlohmann::json& body,
              const Engine::Component* owner, bool authenticated, DataHandler onData,
              Failed failed);
    void Send(std::shared_ptr<Call> call);
    void Answered(std::shared_ptr<Call> call, const Engine::WebResponse& response);
    void RenewSessionThenResend(std::shared_ptr<Call> call, const Engine::PlayFabError& error);

    Engine::Web& web;
    PlayFabSettings settings;
    std::string sessionTicket;
    // The last login request: an expired session is renewed with it.
    std::optional<std::string> lastLoginBody;
    bool renewing = false;
    std::vector<std::shared_ptr<Call>> waitingForRenewal;
};

}  // namespace Services
