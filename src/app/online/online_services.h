// The game's online side for one run: web requests, the embedded backend (or a running one), the
// backend client and the time hosts, wired from the command line and content/config.json.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend_client.h"
#include "engine/device_clock.h"
#include "engine/web.h"

namespace Engine {
class Content;
}
namespace Backend {
class BackendServer;
}
namespace Services {
class CurlWeb;
class ScriptedWeb;
class PlayFabRestClient;
struct NetworkConditions;
}  // namespace Services

namespace Orbelle {

class GameConfig;

// Where the online components send their requests.
struct OnlineEndpoints {
    // The PlayFab-wire backend, without a trailing slash.
    std::string backendUrl;
    // Hosts of the world-time service (/api/ip) and of the maker's time line (/timemanager.php).
    std::string worldTimeHost;
    std::string makerTimeHost;
    std::string titleId;
};

// "embedded", "hosted" (the title on the hosted service) or an http(s) URL.
bool IsBackendChoice(const std::string& text);

struct OnlineSetup {
    // "embedded", "hosted" (https://TITLE.playfabapi.com) or a backend URL.
    std::string backend = "embedded";
    // The world's clock: what time servers answer. Read from the embedded server's threads.
    Engine::DeviceClock* worldClock = nullptr;
    // Set for scripted runs: answers then arrive a fixed game time after their request.
    Services::NetworkConditions* scriptedNetwork = nullptr;
    // Scripted runs: the embedded backend's account ids follow from this seed and the device id.
    std::optional<std::string> accountIdSeed;
};

class OnlineServices {
  public:
    OnlineServices();
    ~OnlineServices();
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // Starts the web service and, for "embedded", the backend in this process on 127.0.0.1 with
    // its SQLite store in `dataFolder`. `gameTicks` is the scene's unscaled game time (scripted
    // runs only). False with the reason in `error` only for an unusable --backend value; an
    // embedded backend that cannot start is logged and the game plays offline.
    bool Start(const OnlineSetup& setup, const GameConfig& config, const Engine::Content& content,
               const std::filesystem::path& dataFolder, std::function<int64_t()> gameTicks,
               std::string& error);

    Engine::Web& Web();
    Engine::BackendClient& Backend();
    const OnlineEndpoints& Endpoints() const { return endpoints; }
    // The embedded server; null with a running backend.
    Backend::BackendServer* EmbeddedServer() { return embedded.get(); }
    // Scripted runs only; null otherwise.
    Services::ScriptedWeb* Scripted() { return scripted.get(); }

  private:
    std::unique_ptr<Services::CurlWeb> curl;
    std::unique_ptr<Services::ScriptedWeb> scripted;
    std::unique_ptr<Backend::BackendServer> embedded;
    std::unique_ptr<Services::PlayFabRestClient> client;
    OnlineEndpoints endpoints;
};

}  // namespace Orbelle
