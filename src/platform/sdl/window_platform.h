// The game in a desktop window: a resizable, high-DPI aware SDL window, the frame loop, input,
// pause on minimise or focus loss, and the UI renderer. Free of SDL types: app/ drives it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/device.h"
#include "engine/math_types.h"

namespace Engine {

class Scene;

struct WindowSettings {
    std::string title = "Orbelle";
    // Window size in screen coordinates (a phone's portrait shape by default).
    int width = 540;
    int height = 960;
    // Clear colour behind the UI and in the letterbox bars.
    Color background{0, 0, 0, 1};
    // Where the device keeps its installation id.
    std::filesystem::path dataFolder;
    // The URL the game was started with (a deep link); empty when none.
    std::string launchUrl;
};

// What the frame loop drives.
struct WindowClient {
    // The scene to draw and to feed input to (looked up every frame: it may be rebuilt).
    std::function<Scene&()> scene;
    // Runs one frame of `seconds` real time (clamped to 0.1 s); the scene renders at its end.
    std::function<void(double seconds)> runFrame;
    // Runs about ten times a second while the window is minimised or hidden and no frame runs.
    std::function<void()> idle;
    // The app went to the background (true) or came back (false).
    std::function<void(bool paused)> pause;
};

class WindowPlatform {
  public:
    // Opens the window; null with `error` telling why (no display, SDL failure). SDL's invisible
    // drivers (offscreen, dummy) count as no display unless SDL_VIDEODRIVER asks for them.
    static std::unique_ptr<WindowPlatform> Open(const WindowSettings& settings, std::string* error);
    ~WindowPlatform();
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    // The device services; its screen size is the window's drawable size in pixels.
    Device& GetDevice();
    // Runs frames until the window is closed or the device is asked to quit. Every root canvas
    // is laid out again whenever the drawable size changes. Frames follow vsync, capped at 60 a
    // second when the display does not wait.
    void Run(const WindowClient& client);

  private:
    struct State;
    explicit WindowPlatform(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

}  // namespace Engine
