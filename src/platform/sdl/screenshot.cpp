// A scene's current UI to a PNG file through the offscreen renderer.
#include "platform/sdl/screenshot.h"

#include <vector>

#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/root_canvases.h"

namespace Engine {

bool SaveScreenshot(Scene& scene, Vector2 screenSize, const std::string& pngPath,
                    std::string* error, Color background) {
    OffscreenRenderer offscreen(screenSize);
    if (!offscreen.IsReady()) {
        if (error) {
            *error = offscreen.Error();
        }
        return false;
    }
    std::vector<Canvas*> canvases = RootCanvases(scene);
    std::vector<Vector2> previous;
    for (Canvas* canvas : canvases) {
        previous.push_back(canvas->ScreenSize());
        canvas->ApplyScreen(screenSize);
    }
    offscreen.Render(scene, background);
    // The scene goes on as it was laid out before.
    for (size_t i = 0; i < canvases.size(); ++i) {
        canvases[i]->ApplyScreen(previous[i]);
    }
    return offscreen.SavePng(pngPath, error);
}

}  // namespace Engine
