// The canvases that lay out the screen: the outermost Canvas on each branch of the scene,
// active or not (an inactive screen must be laid out for the current size when it shows).
#pragma once

#include <vector>

#include "engine/math_types.h"

namespace Engine {

class Canvas;
class Scene;

std::vector<Canvas*> RootCanvases(const Scene& scene);

// Calls ApplyScreen(size) on every root canvas.
void ApplyScreenToRootCanvases(const Scene& scene, Vector2 size);

}  // namespace Engine
