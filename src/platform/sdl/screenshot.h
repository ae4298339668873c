// Headless screenshots: the scene's current UI drawn by the window's renderer onto a software
// surface and saved as PNG. Free of SDL types so the app can call it from any runner.
#pragma once

#include <string>

#include "engine/math_types.h"

namespace Engine {

class Scene;

// Lays the scene's root canvases out for `screenSize` pixels, draws the last frame's state on a
// software surface cleared to `background`, writes `pngPath` and restores the canvases' previous
// screen size. Identical input gives an identical file. False with `error` set (when given) if
// SDL or the file write fails. Needs no display.
bool SaveScreenshot(Scene& scene, Vector2 screenSize, const std::string& pngPath,
                    std::string* error, Color background = {0, 0, 0, 1});

}  // namespace Engine
