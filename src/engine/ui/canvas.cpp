// Fitting the reference canvas onto the screen.
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/services.h"

namespace Engine {

void Canvas::Awake() {
    // A nested canvas lays out like any element inside its parent canvas.
    if (GetGameObject()->Parent() != nullptr) {
        return;
    }
    if (Device* device = GetServices().device) {
        ApplyScreen(device->ScreenSize());
    } else {
        ApplyScreen(screenSize);
    }
}

void Canvas::ApplyScreen(Vector2 size) {
    screenSize = size;
    scaleFactor = std::min(size.x / referenceResolution.x, size.y / referenceResolution.y);
    if (!(scaleFactor > 0)) {
        scaleFactor = 1;
    }
    RectTransform& t = Transform();
    t.anchorMin = {0.5f, 0.5f};
    t.anchorMax = {0.5f, 0.5f};
    t.pivot = {0.5f, 0.5f};
    t.sizeDelta = referenceResolution;
    t.anchoredPosition = {size.x / 2, size.y / 2};
    t.localScale = {scaleFactor, scaleFactor, 1};
    t.localRotation = 0;
}

}  // namespace Engine
