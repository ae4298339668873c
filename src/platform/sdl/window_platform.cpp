// SDL window, renderer and the frame loop.
#include "platform/sdl/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/input/event_system.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "platform/sdl/root_canvases.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/ui_renderer.h"

namespace Engine {
namespace {

// Opens an SDL window with a renderer and drives the game from it. Open builds a State, which owns
// the SDL objects, and gives it to the WindowPlatform. Run then repeats the same steps: it handles
// pending events, follows size changes, runs one client frame with the time passed and presents
// the result. Events either change the paused and minimised flags or become input for the scene's
// EventSystem. While minimised, the loop runs no frames and only calls the idle callback.
constexpr double kMaxFrameSeconds = 0.1;
constexpr double kFrameCapSeconds = 1.0 / 60.0;

bool IsInvisibleDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

// SDL_VIDEODRIVER names `driver`: the caller asked for it.
bool RequestedDriver(std::string_view driver) {
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // A substring match, because the variable may hold a comma-separated list: "x11,offscreen"
    // counts as asking for offscreen.
    return requested && std::string_view(requested).find(driver) != std::string_view::npos;
}

// Why a desktop session has no display to open a window on (checked before SDL starts, so no
// driver prints its own complaints first); empty when there may be one.
std::string MissingDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value;
    };
    // An explicit SDL_VIDEODRIVER passes, since it may name a driver that needs neither display
    // variable.
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
#endif
    return {};
}

}  // namespace

struct WindowPlatform::State {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlDevice> device;
    SdlInput input;
    Vector2 drawableSize{0, 0};
    bool paused = false;
    bool minimised = false;

    // Also runs when Open fails halfway, hence the null checks. The renderer goes before the
    // window it draws to, and the video subsystem last. The quit balances the init in Open, which
    // has succeeded before a State exists.
    ~State() {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    // Keeps the device, the input scale and the canvases in step with the drawable size.
    void TrackScreen(const Scene& scene, bool force) {
        int pixelsWide = 0;
        int pixelsHigh = 0;
        SDL_GetRendererOutputSize(renderer, &pixelsWide, &pixelsHigh);
        Vector2 size{static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)};
        // Called every frame, so an unchanged size ends here. `force` lets Run do the first layout
        // whatever size is stored.
        if (!force && size == drawableSize) {
            return;
        }
        drawableSize = size;
        int pointsWide = 1;
        int pointsHigh = 1;
        SDL_GetWindowSize(window, &pointsWide, &pointsHigh);
        // Window sizes are in points and the drawable in pixels. On a high-DPI screen 540 points
        // may be 1080 pixels, a scale of 2. The max() avoids dividing by zero.
        input.SetScale({size.x / static_cast<float>(std::max(pointsWide, 1)),
                        size.y / static_cast<float>(std::max(pointsHigh, 1))},
                       size);
        device->SetScreenSize(size);
        ApplyScreenToRootCanvases(scene, size);
    }

    void SetPaused(const WindowClient& client, bool value) {
        // Several events can report the same change, such as minimising and losing focus. The
        // client hears only of real changes, so its pause calls alternate between true and false.
        if (paused != value) {
            paused = value;
            client.pause(value);
        }
    }

    // Returns false when the window was closed.
    bool HandleEvent(const SDL_Event& event, const WindowClient& client) {
        switch (event.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                return false;
            case SDL_APP_WILLENTERBACKGROUND:
                SetPaused(client, true);
                return true;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPaused(client, false);
                return true;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(event.window.event, client);
                return true;
            default:
                break;
        }
        std::vector<InputEvent> translated = input.Translate(event);
        if (translated.empty()) {
            return true;
        }
        // Looked up for each event because the client may have replaced the scene. Without an
        // EventSystem the input is dropped.
        if (auto* events = client.scene().FindObjectOfType<EventSystem>()) {
            for (InputEvent& e : translated) {
                events->Queue().Push(std::move(e));
            }
        }
        return true;
    }

    void HandleWindowEvent(Uint8 kind, const WindowClient& client) {
        switch (kind) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimised = true;
                SetPaused(client, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                device->SetFocus(false);
                SetPaused(client, true);
                break;
            // These only let frames run again. The client stays paused until focus is gained or
            // the app enters the foreground.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
                minimised = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                device->SetFocus(true);
                minimised = false;
                SetPaused(client, false);
                break;
            default:
                break;
        }
    }
};

WindowPlatform::WindowPlatform(std::unique_ptr<State> windowState)
    : state(std::move(windowState)) {}

WindowPlatform::~WindowPlatform() = default;

std::unique_ptr<WindowPlatform> WindowPlatform::Open(const WindowSettings& settings,
                                                     std::string* error) {
    // Touches come as finger events only, the mouse as mouse events only: no doubled presses.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Selects linear filtering. SDL reads this hint when a texture is created, so it has to be set
    // before any texture exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The SDL error text is copied before the caller's `return` destroys the State, whose SDL
    // calls could replace it.
    auto fail = [error](const std::string& what) {
        if (error) {
            *error = what + ": " + SDL_GetError();
        }
        return nullptr;
    };
    if (std::string reason = MissingDisplay(); !reason.empty()) {
        if (error) {
            *error = "no display found (" + reason + ")";
        }
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail("no display found");
    }
    // Without a display SDL falls back to its invisible offscreen driver: a window nobody sees.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && IsInvisibleDriver(driver) && !RequestedDriver(driver)) {
        // No State exists yet to undo the successful init, so it is undone here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error) {
            *error =
                std::string("no display found (only SDL's ") + driver + " driver is available)";
        }
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->settings = settings;
    state->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, settings.width, settings.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->window) {
        return fail("cannot open a window");
    }
    state->renderer =
        SDL_CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The log line is built before the second attempt, while SDL_GetError still describes the
    // first failure.
    if (!state->renderer) {
        Log::Info(std::string("no accelerated renderer (") + SDL_GetError() +
                  "): drawing in software");
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!state->renderer) {
        return fail("cannot create a renderer");
    }
    state->device = std::make_unique<SdlDevice>(settings.dataFolder, settings.launchUrl);
    int pixelsWide = 0;
    int pixelsHigh = 0;
    SDL_GetRendererOutputSize(state->renderer, &pixelsWide, &pixelsHigh);
    // Gives the device a valid screen size before Run, as callers can use GetDevice as soon as
    // Open returns.
    state->device->SetScreenSize({static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh)});
    return std::unique_ptr<WindowPlatform>(new WindowPlatform(std::move(state)));
}

Device& WindowPlatform::GetDevice() {
    return *state->device;
}

void WindowPlatform::Run(const WindowClient& client) {
    // Lives on the stack of this call, while the scene's render callback holds a reference to it.
    // The callback is therefore cleared before returning.
    SdlUiRenderer ui(state->renderer);
    Color background = state->settings.background;
    state->TrackScreen(client.scene(), true);
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running && !state->device->IsQuitRequested()) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event event;
        // Empties the whole queue before the frame, so the frame sees all the input that has
        // arrived. Closing the window stops it at once.
        while (running && SDL_PollEvent(&event)) {
            running = state->HandleEvent(event, client);
        }
        if (!running) {
            break;
        }
        if (state->minimised) {
            // Nothing is visible: wait for the window to come back without spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            if (client.idle) {
                client.idle();
            }
            // Restarts the clock so that the time spent hidden is not counted in the first frame
            // afterwards.
            last = SDL_GetPerformanceCounter();
            continue;
        }
        Scene& scene = client.scene();
        state->TrackScreen(scene, false);
        Uint64 now = SDL_GetPerformanceCounter();
        // A long stall, such as 2 seconds of loading, is passed on as 0.1 so that the game does
        // not jump ahead.
        double seconds =
            std::clamp(static_cast<double>(now - last) / ticksPerSecond, 0.0, kMaxFrameSeconds);
        last = now;
        // Set again every frame because client.scene() may return a rebuilt scene that has no
        // renderer yet.
        scene.SetRenderer([&ui, background](Scene& drawn) { ui.Render(drawn, background); });
        client.runFrame(seconds);
        // Render leaves presenting to the loop, so this must follow runFrame, at whose end the
        // scene draws.
        SDL_RenderPresent(state->renderer);
        // Without a waiting display the loop would spin: hold frames to 60 a second.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond;
        // `spent` includes event handling and any vsync wait, so a display that already waits gets
        // little or no extra delay. A 10 ms frame leaves 6.67 ms, cut to 6 whole milliseconds.
        if (spent < kFrameCapSeconds) {
            SDL_Delay(static_cast<Uint32>((kFrameCapSeconds - spent) * 1000));
        }
    }
    client.scene().SetRenderer(nullptr);
}

}  // namespace Engine
