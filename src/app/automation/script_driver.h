// Plays an automation script against the headless game: the same scene, components and input
// routing as a player's session, with observations on standard output. The commands, output lines
// and exit codes are the contract in docs/automation.md.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/automation/event_recorder.h"
#include "app/automation/script_lexer.h"
#include "engine/device.h"
#include "engine/device_clock.h"
#include "engine/log.h"
#include "services/scripted_web.h"

namespace Engine {
class Content;
class HeadlessAudio;
}  // namespace Engine

namespace Orbelle {
class GameApp;
}

namespace Orbelle::Automation {

class ScriptDriver {
  public:
    // `dataFolder` holds the save file and preferences across restart and kill.
    ScriptDriver(const AppOptions& options, std::filesystem::path dataFolder, std::ostream& out,
                 std::ostream& err);
    ~ScriptDriver();

    // Runs the whole script; returns 0 (every check held), 1 (a check failed) or 2 (the script
    // could not be run).
    int Run(const std::string& scriptText);

  private:
    struct Failure;
    class Commands;
    friend class Commands;
    friend class OnlineCommands;
    friend class DeviceCommands;
    friend class AdCommands;
    friend class BrowserCommands;

    // Starts the app and settles its start-up requests; false with the reason in `why`.
    bool StartApp(std::string& why);
    // Writes --screenshot when asked; false (reported) when it could not be written.
    bool WriteScreenshot();
    void StopApp(bool normalTeardown);
    void RunFrames(int64_t count);

    AppOptions options;
    std::filesystem::path dataFolder;
    std::ostream& out;
    std::ostream& err;
    // The device clock lives across restart and kill, as the device's does; so do the world's
    // clock and network.
    std::unique_ptr<Engine::DeviceClock> clock;
    std::unique_ptr<Engine::DeviceClock> worldClock;
    Services::NetworkConditions network;
    // `server device`: the device id from the next start on.
    std::optional<std::string> nextDeviceId;
    std::unique_ptr<Engine::RecordingDevice> device;
    // The last ZBD authorize page the device opened (`browser` acts on it).
    std::string lastAuthorizeUrl;
    // The backend's base URL when that page was opened.
    std::string lastAuthorizeBase;
    // Where the audio finds its clips (the content folder with its overlay); outlives the audio.
    std::unique_ptr<Engine::Content> soundContent;
    std::unique_ptr<Engine::HeadlessAudio> audio;
    std::unique_ptr<GameApp> app;
    EventRecorder events;
    std::vector<Engine::LogEntry> logEntries;
    std::vector<std::string> sounds;
    int logSinkId = 0;
};

}  // namespace Orbelle::Automation
