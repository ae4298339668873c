// One run of the game: its services, its scene and the scene's content, from start to teardown.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/app_options.h"
#include "app/online/online_services.h"
#include "engine/audio.h"
#include "engine/content.h"
#include "engine/device.h"
#include "engine/device_clock.h"
#include "engine/device_zone.h"
#include "engine/files.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/steady_clock.h"
#include "services/openssl_crypto.h"
#include "services/picture_codecs.h"

namespace Tavik::Lintra {
class GameEventManager;
}

namespace Orbelle {

class GameApp {
  public:
    // `device`, `audio` and `clock` outlive the app (the platform owns them); `audio` may be null
    // (silent); without `clock` the app makes its own (MakeDeviceClock).
    GameApp(const AppOptions& options, Engine::Device& device, std::filesystem::path dataFolder,
            Engine::Audio* audio = nullptr, Engine::DeviceClock* clock = nullptr);

    // The device clock the options ask for: headless runs and --now follow game time from the
    // given (or the current) instant; a player's window uses the real clock. None when --now is
    // not an ISO 8601 instant (the reason is logged).
    static std::unique_ptr<Engine::DeviceClock> MakeDeviceClock(const AppOptions& options);
    // Called with the game's event bus once it exists, before any component awakes.
    void SetBusReady(std::function<void(Tavik::Lintra::GameEventManager&)> callback) {
        busReady = std::move(callback);
    }
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // How the online side is set up; call before Start. Without it the app uses the command line's
    // backend, its own world clock and real network timing.
    void SetOnlineSetup(OnlineSetup setup) { onlineSetup = std::move(setup); }
    // Builds the scene; false (with the reason logged) when the game cannot start.
    bool Start();
    // Runs one frame of `seconds` (the device clock follows game time when it is manual; so does
    // the steady clock in headless runs).
    void RunFrame(double seconds);
    void Pause(bool paused);
    // Moves a manual device clock forward without running frames (no effect on the real clock).
    void AdvanceDeviceClock(double seconds);
    // Time passes for the world, the device and the steady clock together, without frames (the
    // app asleep).
    void Elapse(double seconds);
    // The normal end: teardown hooks run, the save and the preferences are written.
    void Teardown();

    // The installed content folder: $ORBELLE_CONTENT_DIR when set, else the source tree's content/.
    static std::filesystem::path InstalledContentFolder();

    bool QuitRequested() const { return device.IsQuitRequested(); }
    Engine::Scene& GetScene() { return *scene; }
    const Engine::Content& GetContent() const { return content; }
    const Engine::Files& GetFiles() const { return files; }
    Engine::Services& GetServices() { return services; }
    OnlineServices& Online() { return *online; }

  private:
    bool StartOnline();
    void AdvanceSteadyClock(double seconds);

    AppOptions options;
    Engine::Device& device;
    Engine::Audio* audio;
    Engine::Files files;
    Engine::Content content;
    std::unique_ptr<Engine::FilePreferenceStore> prefs;
    Engine::RandomSource random;
    Services::OpenSslCrypto crypto;
    std::unique_ptr<Engine::DeviceClock> ownClock;
    Engine::DeviceClock* deviceClock = nullptr;
    Engine::ManualDeviceClock* manualClock = nullptr;
    // Headless runs: a steady clock that moves with frames and Elapse only, and the UTC zone.
    std::unique_ptr<Engine::SteadyClock> steadyClock;
    Engine::ManualSteadyClock* manualSteadyClock = nullptr;
    std::unique_ptr<Engine::DeviceZone> deviceZone;
    std::unique_ptr<Engine::DeviceClock> ownWorldClock;
    Engine::ManualDeviceClock* manualWorldClock = nullptr;
    OnlineSetup onlineSetup;
    std::function<void(Tavik::Lintra::GameEventManager&)> busReady;
    Services::PictureCodecs pictures;
    Engine::Services services;
    // Outlives the scene: components' requests are dropped with them, never run late.
    std::unique_ptr<OnlineServices> online;
    std::unique_ptr<Engine::Scene> scene;
};

}  // namespace Orbelle
