// Wiring one run of the game: services, scene, frames, pause and teardown.
#include "app/game_app.h"

#include <cstdlib>
#include <random>

#include "app/scene_builder.h"
#include "engine/log.h"
#include "puzzle/game_manager.h"

namespace Orbelle {
namespace {

uint64_t FreshSeed() {
    std::random_device entropy;
    return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
}

}  // namespace

GameApp::GameApp(const AppOptions& appOptions, Engine::Device& appDevice,
                 std::filesystem::path dataFolder, Engine::Audio* appAudio)
    : options(appOptions),
      device(appDevice),
      audio(appAudio),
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
    // Headless runs (and --now) keep the device clock in step with game time, so a script
    // repeats exactly; a player's window uses the real clock.
    if (options.now || options.headless) {
        Engine::WallTime start = Engine::SystemDeviceClock().Now();
        if (options.now) {
            auto parsed = Engine::ParseIso8601(*options.now);
            if (!parsed) {
                Engine::Log::Error("--now wants an ISO 8601 instant such as 2026-12-23T10:00:00Z, got " +
                                   *options.now);
                return false;
            }
            start = *parsed;
        }
        auto clock = std::make_unique<Engine::ManualDeviceClock>(start);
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
    services.audio = audio;
    scene = std::make_unique<Engine::Scene>(services);
    std::string error;
    if (!BuildGameScene(*scene, options, error)) {
        Engine::Log::Error("The game cannot start: " + error);
        scene.reset();
        return false;
    }
    levelStartPending = options.levelFile.has_value();
    return true;
}

void GameApp::RunFrame(double seconds) {
    AdvanceDeviceClock(seconds);
    scene->RunFrame(Engine::GameClock::SecondsToTicks(seconds));
    if (levelStartPending) {
        // After the first frame, once the home screen has come up: --level goes straight to play.
        levelStartPending = false;
        StartLevelFile();
    }
}

void GameApp::StartLevelFile() {
    auto* game = Tavik::Lintra::GameManager::Instance();
    if (!game || game->BundleInfos().empty() || game->BundleInfos()[0]->packInfos.empty()) {
        return;
    }
    Tavik::Lintra::PackInfo* pack = game->BundleInfos()[0]->packInfos[0].get();
    if (!pack->LevelDatas().empty()) {
        game->StartLevel(pack, pack->LevelDatas()[0].get());
    }
}

void GameApp::AdvanceDeviceClock(double seconds) {
    if (manualClock) {
        manualClock->Advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }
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
