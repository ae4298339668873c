// Wires the game to the SDL window platform: data folder, theme background, frame loop, pause.
#include "app/window_runner.h"

#include <filesystem>
#include <iostream>

#include "app/game_app.h"
#include "app/theme.h"
#include "engine/files.h"
#include "platform/sdl/window_platform.h"

namespace Orbelle {
namespace {

void ExplainNoDisplay(const std::string& reason) {
    std::cerr << "orbelle: " << reason << "\n"
              << "  The window needs a display. Without one, run it under a virtual display:\n"
              << "    xvfb-run -a -s \"-screen 0 1080x1920x24\" orbelle\n"
              << "  or without a window:\n"
              << "    orbelle --headless [--frames N] [--script FILE] [--screenshot FILE.png]\n";
}

}  // namespace

int RunWindowed(const AppOptions& options) {
    std::filesystem::path data =
        options.dataDir ? std::filesystem::path(*options.dataDir) : Engine::DefaultDataFolder();
    Engine::WindowSettings settings;
    settings.background = Theme::kBackground;
    settings.dataFolder = data;
    std::string error;
    std::unique_ptr<Engine::WindowPlatform> window = Engine::WindowPlatform::Open(settings, &error);
    if (!window) {
        ExplainNoDisplay(error);
        return 1;
    }
    GameApp app(options, window->GetDevice(), data);
    if (!app.Start()) {
        return 1;
    }
    Engine::WindowClient client;
    client.scene = [&app]() -> Engine::Scene& { return app.GetScene(); };
    client.runFrame = [&app](double seconds) { app.RunFrame(seconds); };
    client.pause = [&app](bool paused) { app.Pause(paused); };
    window->Run(client);
    app.Teardown();
    return 0;
}

}  // namespace Orbelle
