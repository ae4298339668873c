// Wires the game to the SDL window platform: data folder, theme background, audio, frame loop,
// pause, and the deep links that reach the game through its socket.
#include "app/window_runner.h"

#include <filesystem>
#include <iostream>

#include "app/game_app.h"
#include "app/theme.h"
#include "engine/content.h"
#include "engine/files.h"
#include "engine/log.h"
#include "platform/desktop/deep_link_socket.h"
#include "platform/sdl/sdl_audio.h"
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

// The mixer on the game's content (its overlay included); null, logged once, when no device
// opens: the game then runs silent.
std::unique_ptr<Engine::SdlAudio> OpenAudio(const Engine::Content& content) {
    std::string error;
    std::unique_ptr<Engine::SdlAudio> audio = Engine::SdlAudio::Open(content, &error);
    if (!audio) {
        Engine::Log::Warning("[Audio] " + error + "; the game runs silent");
    }
    return audio;
}

}  // namespace

int RunWindowed(const AppOptions& options) {
    std::filesystem::path data =
        options.dataDir ? std::filesystem::path(*options.dataDir) : Engine::DefaultDataFolder();
    Engine::WindowSettings settings;
    settings.background = Theme::kBackground;
    settings.dataFolder = data;
    std::error_code folderError;
    std::filesystem::create_directories(data, folderError);
    const std::filesystem::path socketPath = Engine::DeepLinkSocket::PathIn(data);
    if (options.deepLink) {
        std::string why;
        switch (Engine::DeepLinkSocket::Send(socketPath, *options.deepLink, &why)) {
            case Engine::DeepLinkSocket::Delivery::Delivered:
                return 0;
            case Engine::DeepLinkSocket::Delivery::NoGame:
                // No game runs on this data folder: this one starts with the link.
                settings.launchUrl = *options.deepLink;
                break;
            case Engine::DeepLinkSocket::Delivery::Failed:
                // A game may still run there; a second one would write the same save.
                std::cerr << "orbelle: the deep link did not reach the game on " << data.string()
                          << ": " << why << "\n";
                return 1;
        }
    }
    std::string socketError;
    bool anotherGame = false;
    std::unique_ptr<Engine::DeepLinkSocket> deepLinks =
        Engine::DeepLinkSocket::Listen(socketPath, &socketError, &anotherGame);
    if (anotherGame) {
        std::cerr << "orbelle: a game already runs on the data folder " << data.string()
                  << " (" << socketError << "); close it or use another --data folder\n";
        return 1;
    }
    if (!deepLinks) {
        Engine::Log::Warning("[DeepLink] links from the browser cannot reach this game: " +
                             socketError);
    }
    std::string error;
    std::unique_ptr<Engine::WindowPlatform> window = Engine::WindowPlatform::Open(settings, &error);
    if (!window) {
        ExplainNoDisplay(error);
        return 1;
    }
    // Declared before the app, so it outlives every voice the scene holds.
    Engine::Content content(GameApp::InstalledContentFolder(), options.contentDir.value_or(""));
    std::unique_ptr<Engine::SdlAudio> audio = OpenAudio(content);
    GameApp app(options, window->GetDevice(), data, audio.get());
    if (!app.Start()) {
        return 1;
    }
    Engine::WindowClient client;
    client.scene = [&app]() -> Engine::Scene& { return app.GetScene(); };
    Engine::Device& device = window->GetDevice();
    // Drained while minimised too: a sender waits for the answer and must not start a game itself.
    auto takeDeepLinks = [&deepLinks, &device] {
        if (deepLinks) {
            for (const std::string& url : deepLinks->Receive()) {
                device.DeliverDeepLink(url);
            }
        }
    };
    client.idle = takeDeepLinks;
    client.runFrame = [&app, &audio, &takeDeepLinks](double seconds) {
        takeDeepLinks();
        app.RunFrame(seconds);
        if (audio) {
            audio->Update();
        }
    };
    client.pause = [&app](bool paused) { app.Pause(paused); };
    window->Run(client);
    app.Teardown();
    return 0;
}

}  // namespace Orbelle
