// Wiring the online side: which web service, which backend, which hosts.
#include "app/online/online_services.h"

#include <fstream>
#include <mutex>

#include "app/game_config.h"
#include "backend/backend_server.h"
#include "engine/content.h"
#include "engine/log.h"
#include "services/curl_web.h"
#include "services/playfab_rest_client.h"
#include "services/scripted_web.h"

namespace Orbelle {
namespace {

constexpr const char* kSection = "Online";

std::filesystem::path ContentPath(const Engine::Content& content, const std::string& relative) {
    auto resolved = content.Resolve(relative);
    return resolved ? *resolved : std::filesystem::path();
}

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

// The embedded server's request lines go to a file in the data folder: they carry timings, which
// would make a script's log differ from run to run.
std::function<void(const std::string&)> FileRequestLog(const std::filesystem::path& path) {
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    auto guard = std::make_shared<std::mutex>();
    return [file, guard](const std::string& line) {
        std::lock_guard<std::mutex> lock(*guard);
        *file << line << '\n';
        file->flush();
    };
}

// Long enough for a slow mobile link; a test against a server that never answers sets less.
constexpr float kMaxRequestTimeoutSeconds = 300.0f;

std::chrono::milliseconds RequestTimeout(const GameConfig& config) {
    constexpr float kDefaultSeconds =
        std::chrono::duration<float>(Engine::Web::kDefaultTimeout).count();
    float seconds = config.GetFloat(kSection, "requestTimeoutSeconds", kDefaultSeconds);
    // The comparison is written so that NaN fails it too.
    if (!(seconds >= 0.001f && seconds <= kMaxRequestTimeoutSeconds)) {
        Engine::Log::Error(std::string(kSection) + ".requestTimeoutSeconds must lie above 0 and " +
                           "at most 300 seconds, got " + std::to_string(seconds) +
                           "; requests wait 15 seconds");
        return Engine::Web::kDefaultTimeout;
    }
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0f));
}

}  // namespace

bool IsBackendChoice(const std::string& text) {
    return text == "embedded" || text == "hosted" || text.rfind("http://", 0) == 0 ||
           text.rfind("https://", 0) == 0;
}

OnlineServices::OnlineServices() = default;

OnlineServices::~OnlineServices() {
    // Callbacks of the client die with the web service; the server stops last.
    scripted.reset();
    client.reset();
    curl.reset();
    if (embedded) {
        embedded->Stop();
    }
}

bool OnlineServices::Start(const OnlineSetup& setup, const GameConfig& config,
                           const Engine::Content& content, const std::filesystem::path& dataFolder,
                           std::function<int64_t()> gameTicks, std::string& error) {
    endpoints.titleId = config.GetString(kSection, "titleId", "ORBELLE");
    // Empty hosts fall back to the backend's own, which serves both time routes.
    endpoints.worldTimeHost = config.GetString(kSection, "worldTimeHost", "");
    endpoints.makerTimeHost = config.GetString(kSection, "makerTimeHost", "");

    if (setup.backend == "embedded") {
        Backend::ServerOptions options;
        options.titleId = endpoints.titleId;
        options.titleZone = config.GetString(kSection, "titleZone", "UTC");
        options.content.titleData = ContentPath(content, "backend/title_data.json");
        options.content.catalogTasks = ContentPath(content, "backend/catalog_tasks.json");
        options.content.news = ContentPath(content, "backend/news.json");
        options.content.gameCatalog = ContentPath(content, "catalog.json");
        options.content.rewards = ContentPath(content, "rewards.json");
        if (!content.OverlayFolder().empty()) {
            options.content.catalogImages.push_back(content.OverlayFolder() / "backend/images");
        }
        options.content.catalogImages.push_back(content.InstalledFolder() / "backend/images");
        options.accountIdSeed = setup.accountIdSeed;
        if (Engine::DeviceClock* world = setup.worldClock) {
            options.clock = [world] { return world->Now(); };
        }
        options.requestLog = FileRequestLog(dataFolder / "backend.log");
        options.threads = 8;
        // Without its backend the game still plays offline: requests then fail like a dead network.
        std::string why;
        try {
            embedded = std::make_unique<Backend::BackendServer>(
                Backend::OpenStore((dataFolder / "backend.sqlite").string()), std::move(options));
            if (!embedded->Start(&why)) {
                embedded.reset();
            }
        } catch (const std::exception& e) {
            why = e.what();
            embedded.reset();
        }
        if (embedded) {
            endpoints.backendUrl = embedded->BaseUrl();
        } else {
            Engine::Log::Error("The embedded backend cannot start, online features are off: " +
                               why);
            // No URL at all: every request then fails at once with no answer.
            endpoints.backendUrl.clear();
        }
        endpoints.worldTimeHost = endpoints.backendUrl;
        endpoints.makerTimeHost = endpoints.backendUrl;
    } else if (setup.backend == "hosted") {
        endpoints.backendUrl = Services::PlayFabRestClient::HostedTitleUrl(endpoints.titleId);
    } else {
        if (!IsBackendChoice(setup.backend)) {
            error = "--backend wants embedded, hosted or an http(s) URL, got " + setup.backend;
            return false;
        }
        endpoints.backendUrl = WithoutTrailingSlash(setup.backend);
    }
    if (endpoints.makerTimeHost.empty()) {
        endpoints.makerTimeHost = endpoints.backendUrl;
    }
    if (endpoints.worldTimeHost.empty()) {
        endpoints.worldTimeHost = endpoints.backendUrl;
    }
    // The hosted service serves no /timemanager.php, so every maker time check would fail
    // quietly. An error rather than a fallback to the world-time host: that host answers /api/ip
    // in JSON, not the maker's time line, and would fail the same way with a less clear cause.
    if (endpoints.makerTimeHost.find(".playfabapi.com") != std::string::npos) {
        Engine::Log::Error(std::string(kSection) +
                           ".makerTimeHost resolves to the hosted service " +
                           endpoints.makerTimeHost +
                           ", which has no /timemanager.php: the maker's time checks will all "
                           "fail; set it to the maker's web host");
    }

    curl = std::make_unique<Services::CurlWeb>(RequestTimeout(config));
    if (setup.scriptedNetwork) {
        Services::CurlWeb* real = curl.get();
        scripted = std::make_unique<Services::ScriptedWeb>(
            *curl, [real](std::chrono::milliseconds wait) { real->WaitForAnswer(wait); },
            *setup.scriptedNetwork, std::move(gameTicks));
    }
    client = std::make_unique<Services::PlayFabRestClient>(
        Web(), Services::PlayFabSettings{endpoints.backendUrl, endpoints.titleId});
    return true;
}

Engine::Web& OnlineServices::Web() {
    if (scripted) {
        return *scripted;
    }
    return *curl;
}

Engine::BackendClient& OnlineServices::Backend() {
    return *client;
}

}  // namespace Orbelle
