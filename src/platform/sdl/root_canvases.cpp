// Finding the outermost canvases, including inactive subtrees.
#include "platform/sdl/root_canvases.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"

namespace Engine {
namespace {

// Walks the scene depth first from each root and gathers the first Canvas met on every branch. The
// walk does not go below a canvas it has found, so nested canvases are left out, and a removed
// object is skipped with its whole subtree. The pointers returned are not owned.
void Collect(const GameObject& object, std::vector<Canvas*>& found) {
    if (object.IsRemoved()) {
        return;
    }
    if (auto* canvas = object.GetComponent<Canvas>()) {
        found.push_back(canvas);
        return;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Collect(*object.GetChild(i), found);
    }
}

}  // namespace

std::vector<Canvas*> RootCanvases(const Scene& scene) {
    std::vector<Canvas*> found;
    for (size_t i = 0; i < scene.RootCount(); ++i) {
        Collect(*scene.GetRoot(i), found);
    }
    return found;
}

void ApplyScreenToRootCanvases(const Scene& scene, Vector2 size) {
    for (Canvas* canvas : RootCanvases(scene)) {
        canvas->ApplyScreen(size);
    }
}

}  // namespace Engine
