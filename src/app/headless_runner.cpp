// The headless frame loop behind --headless.
#include "app/headless_runner.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include "app/automation/script_driver.h"
#include "app/game_app.h"
#include "engine/content.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/log.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/temporary_folder.h"
#ifdef ORBELLE_HAVE_SDL
#include "app/theme.h"
#include "platform/sdl/screenshot.h"
#endif

namespace Orbelle {
namespace {

// Runs the game with no window, in one of two ways. With a script, the whole text goes to a
// ScriptDriver, whose code becomes the exit code; otherwise a GameApp on a recording device is
// stepped through equal frames, optionally photographed and torn down. An unreadable script gives
// 2, and a failed start, data folder or screenshot gives 1.
int RunScript(const AppOptions& options, const std::filesystem::path& data) {
    std::string text;
    if (*options.scriptFile == "-") {
        std::ostringstream buffer;
        // Reads standard input to its end before the first command runs; empty input leaves `text`
        // empty.
        buffer << std::cin.rdbuf();
        text = buffer.str();
    } else {
        std::string error;
        auto read = Engine::ReadWholeFile(*options.scriptFile, &error);
        if (!read) {
            std::cerr << "error 0: cannot read the script: " << error << '\n';
            return 2;
        }
        text = std::move(*read);
    }
    Automation::ScriptDriver driver(options, data, std::cout, std::cerr);
    int code = driver.Run(text);
    std::cout.flush();
    return code;
}

bool WriteScreenshot(GameApp& app, const AppOptions& options) {
#ifdef ORBELLE_HAVE_SDL
    std::string error;
    if (SaveScreenshot(
            app.GetScene(),
            {static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)},
            *options.screenshotFile, &error, Theme::kBackground)) {
        return true;
    }
    std::cerr << "orbelle: the screenshot could not be written: " << error << '\n';
#else
    (void)app;
    (void)options;
    std::cerr << "orbelle: screenshots need the SDL front end, which this build lacks\n";
#endif
    return false;
}

}  // namespace

int RunHeadless(const AppOptions& options) {
    // Only a run without --data needs a folder of its own; killed runs' folders go first.
    std::optional<Engine::TemporaryFolder> temporary;
    std::filesystem::path data;
    if (options.dataDir) {
        data = *options.dataDir;
    } else {
        Engine::TemporaryFolder::RemoveLeftovers();
        // `temporary` is declared at function level, so the folder outlives this block and the app
        // that writes into it.
        data = temporary.emplace().Path();
    }
    if (data.empty()) {
        std::cerr << "orbelle: cannot create a temporary data folder\n";
        return 1;
    }
    if (options.scriptFile) {
        return RunScript(options, data);
    }
    // Device and audio are declared before the app, which keeps pointers to them, so they are
    // destroyed after it.
    Engine::RecordingDevice device(
        {static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)});
    device.SetLaunchUrl(options.deepLink.value_or(""));
    // The audio needs content before the app, which has its own, can be constructed.
    Engine::Content soundContent(GameApp::InstalledContentFolder(),
                                 options.contentDir.value_or(""));
    Engine::HeadlessAudio audio(Engine::HeadlessAudio::InContent(soundContent));
    GameApp app(options, device, data, &audio);
    if (!app.Start()) {
        return 1;
    }
    // Quitting is checked before each frame: with 100 frames and a quit during the third, three
    // run.
    int64_t frames = options.frames.value_or(1);
    for (int64_t i = 0; i < frames && !app.QuitRequested(); ++i) {
        app.RunFrame(options.frameDt);
    }
    int code = 0;
    // Taken while the scene is still live. A failure only sets the exit code, so Teardown still
    // writes the preferences.
    if (options.screenshotFile) {
        code = WriteScreenshot(app, options) ? 0 : 1;
    }
    app.Teardown();
    return code;
}

}  // namespace Orbelle
