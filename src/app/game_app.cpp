// Wiring one run of the game: services, scene, frames, pause and teardown.
#include "app/game_app.h"

#include <cstdlib>
#include <random>

#include "app/scene_builder.h"
#include "engine/log.h"

namespace Orbelle {
namespace {

uint64_t FreshSeed() {
    std::random_device entropy;
    return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
}

}  // namespace

GameApp::GameApp(const AppOptions& appOptions, Engine::Device& appDevice,
                 std::filesystem::path dataFolder)
    : options(appOptions),
      device(appDevice),
      files(std::move(dataFolder)),
      content(InstalledContentFolder(), appOptions.contentDir.value_or("")),
      random(appOptions.seed.value_or(FreshSeed())) {}

GameApp::~GameApp() = default;

std::filesystem::path GameApp::InstalledContentFolder() {
    const char* fromEnvironment = std::getenv("ORBELLE_CONTENT_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return ORBELLE_DEFAULT_CONTENT_DIR;
}

bool GameApp::Start() {
    if (!files.EnsureDataFolder()) {
        return false;
    }
    if (options.now) {
        auto start = Engine::ParseIso8601(*options.now);
        if (!start) {
            Engine::Log::Error("--now wants an ISO 8601 instant such as 2026-12-23T10:00:00Z, got " +
                               *options.now);
            return false;
        }
        auto clock = std::make_unique<Engine::ManualDeviceClock>(*start);
        manualClock = clock.get();
        deviceClock = std::move(clock);
    } else {
        deviceClock = std::make_unique<Engine::SystemDeviceClock>();
    }
    prefs = std::make_unique<Engine::FilePreferenceStore>(
        files.DataPath("prefs.json"), Engine::UtcTimestamp(deviceClock->Now()));
    services.files = &files;
    services.prefs = prefs.get();
    services.random = &random;
    services.deviceClock = deviceClock.get();
    services.device = &device;
    services.content = &content;
    scene = std::make_unique<Engine::Scene>(services);
    BuildGameScene(*scene, options);
    return true;
}

void GameApp::RunFrame(double seconds) {
    int64_t ticks = Engine::GameClock::SecondsToTicks(seconds);
    if (manualClock) {
        manualClock->Advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }
    scene->RunFrame(ticks);
}

void GameApp::Pause(bool paused) {
    scene->SendApplicationPause(paused);
    if (paused) {
        prefs->Flush();
    }
}

void GameApp::Teardown() {
    if (scene && !scene->IsTornDown()) {
        scene->Teardown();
    }
    if (prefs) {
        prefs->Flush();
    }
}

}  // namespace Orbelle
