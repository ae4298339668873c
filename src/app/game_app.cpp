// Wiring one run of the game: services, scene, frames, pause and teardown.
#include "app/game_app.h"

#include <cstdlib>
#include <random>

#include "app/game_config.h"
#include "app/scene_builder.h"
#include "app/tz_device_zone.h"
#include "engine/log.h"
#include "puzzle/game_manager.h"

namespace Orbelle {
namespace {

// Assembles one run of the game and drives its time. Start makes the clocks, preferences, online
// side and scene, in that order, since each step reads what earlier ones left in `services` or the
// members. RunFrame, Pause and GetScene use the scene unchecked, so Start must have returned true
// first; Teardown also copes with a failed Start. Manual clocks are owned through base-class
// pointers and moved through raw ones that stay null when the clock is real.
uint64_t FreshSeed() {
    std::random_device entropy;
    return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
}

}  // namespace

GameApp::GameApp(const AppOptions& appOptions, Engine::Device& appDevice,
                 std::filesystem::path dataFolder, Engine::Audio* appAudio,
                 Engine::DeviceClock* clock)
    : options(appOptions),
      device(appDevice),
      audio(appAudio),
      files(std::move(dataFolder)),
      content(InstalledContentFolder(), appOptions.contentDir.value_or("")),
      random(appOptions.seed.value_or(FreshSeed())),
      deviceClock(clock) {
    // SetOnlineSetup replaces the whole struct, this field included, so a setup passed there must
    // carry its own backend or it gets the struct's "embedded".
    onlineSetup.backend = appOptions.backend;
}

// Members die in reverse order of declaration: the scene, then the online services, then the world
// clock that the embedded server's threads read. Reordering the fields in the header would change
// that. Teardown is not called from here.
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
    // A clock handed to the constructor wins; --now is then not consulted for the device clock.
    if (!deviceClock) {
        ownClock = MakeDeviceClock(options);
        if (!ownClock) {
            return false;
        }
        deviceClock = ownClock.get();
    }
    // Null for a real clock, which turns AdvanceDeviceClock into a no-op; a manual clock supplied
    // by the caller is driven as well.
    manualClock = dynamic_cast<Engine::ManualDeviceClock*>(deviceClock);
    prefs = std::make_unique<Engine::FilePreferenceStore>(files.DataPath("prefs.json"),
                                                          Engine::UtcTimestamp(deviceClock->Now()));
    services.files = &files;
    services.prefs = prefs.get();
    services.random = &random;
    services.crypto = &crypto;
    services.deviceClock = deviceClock;
    if (options.headless) {
        auto manual = std::make_unique<Engine::ManualSteadyClock>();
        // Keep the concrete pointer before the move: the owning field has the base type, which is
        // not what AdvanceSteadyClock needs.
        manualSteadyClock = manual.get();
        steadyClock = std::move(manual);
        deviceZone = std::make_unique<Engine::UtcDeviceZone>();
    } else {
        steadyClock = std::make_unique<Engine::RealSteadyClock>();
        deviceZone = std::make_unique<TzDeviceZone>();
    }
    services.steadyClock = steadyClock.get();
    services.deviceZone = deviceZone.get();
    services.device = &device;
    services.content = &content;
    services.audio = audio;
    services.pictures = &pictures;
    if (!StartOnline()) {
        return false;
    }
    scene = std::make_unique<Engine::Scene>(services);
    std::string error;
    if (!BuildGameScene(*scene, options, online->Endpoints(), busReady, error)) {
        Engine::Log::Error("The game cannot start: " + error);
        // Without a scene, a later Teardown only flushes the preferences.
        scene.reset();
        return false;
    }
    return true;
}

bool GameApp::StartOnline() {
    // A second clock, separate from the device's, so AdvanceDeviceClock can shift the device's
    // time while the time servers' stays put.
    if (!onlineSetup.worldClock) {
        ownWorldClock = MakeDeviceClock(options);
        onlineSetup.worldClock = ownWorldClock.get();
    }
    manualWorldClock = dynamic_cast<Engine::ManualDeviceClock*>(onlineSetup.worldClock);
    online = std::make_unique<OnlineServices>();
    std::string error;
    GameConfig config = GameConfig::Load(content);
    // The scene does not exist yet, so the tick callback answers 0 until Start has made it.
    if (!online->Start(
            onlineSetup, config, content, files.DataFolder(),
            [this] { return scene ? scene->Clock().UnscaledTicks() : 0; }, error)) {
        Engine::Log::Error("The game cannot start: " + error);
        return false;
    }
    services.web = &online->Web();
    services.backend = &online->Backend();
    return true;
}

void GameApp::RunFrame(double seconds) {
    // Clocks move before the scene, so components see the time at the end of the step. Seconds are
    // rounded to whole microseconds: 1/60 s becomes 16667.
    AdvanceDeviceClock(seconds);
    AdvanceSteadyClock(seconds);
    if (manualWorldClock) {
        manualWorldClock->Advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }
    scene->RunFrame(Engine::GameClock::SecondsToTicks(seconds));
}

std::unique_ptr<Engine::DeviceClock> GameApp::MakeDeviceClock(const AppOptions& options) {
    // Headless runs (and --now) keep the device clock in step with game time, so a script
    // repeats exactly; a player's window uses the real clock.
    if (!options.now && !options.headless) {
        return std::make_unique<Engine::SystemDeviceClock>();
    }
    Engine::WallTime start = Engine::SystemDeviceClock().Now();
    if (options.now) {
        auto parsed = Engine::ParseIso8601(*options.now);
        if (!parsed) {
            Engine::Log::Error(
                "--now wants an ISO 8601 instant such as 2026-12-23T10:00:00Z, got " +
                *options.now);
            return nullptr;
        }
        start = *parsed;
    }
    return std::make_unique<Engine::ManualDeviceClock>(start);
}

void GameApp::AdvanceDeviceClock(double seconds) {
    if (manualClock) {
        manualClock->Advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }
}

void GameApp::AdvanceSteadyClock(double seconds) {
    if (manualSteadyClock) {
        manualSteadyClock->Advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }
}

void GameApp::Elapse(double seconds) {
    AdvanceDeviceClock(seconds);
    AdvanceSteadyClock(seconds);
    if (manualWorldClock) {
        manualWorldClock->Advance(std::chrono::microseconds(std::llround(seconds * 1e6)));
    }
}

void GameApp::Pause(bool paused) {
    // The scene hears of the pause first, so preferences its components set in response are part
    // of the flush.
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
