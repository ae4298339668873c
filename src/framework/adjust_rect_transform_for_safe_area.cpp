// Safe-area insets measured against the fitted canvas.
#include "framework/adjust_rect_transform_for_safe_area.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/input/rect_transform_utility.h"
#include "engine/services.h"
#include "engine/ui/canvas.h"

namespace Tavik {

void AdjustRectTransformForSafeArea::AdjustScreen() {
    Engine::Device* device = GetServices().device;
    // The root canvas: a nested one is not fitted to the screen and keeps scale 1.
    Engine::Canvas* canvas = Engine::RectTransformUtility::FindRootCanvas(*GetGameObject());
    if (!device || !canvas) {
        return;
    }
    // The safe area's y runs down from the top of the screen: yMin is the top inset's edge.
    Engine::Rect safe = device->SafeArea();
    float s = canvas->ScaleFactor();
    // The canvas is fitted and centred, so its edges need not be the screen's.
    Engine::Vector2 corners[4];
    canvas->Transform().GetWorldCorners(corners);
    float canvasTop = canvas->WorldToScreen(corners[1]).y;
    float canvasBottom = canvas->WorldToScreen(corners[0]).y;
    float topInset = std::max(0.0f, safe.y - canvasTop) / s;
    float bottomInset = std::max(0.0f, canvasBottom - safe.yMax()) / s;
    Engine::RectTransform& t = Transform();
    t.SetOffsetMax({t.OffsetMax().x, -topInset});
    t.SetOffsetMin({t.OffsetMin().x, bottomInset});
}

}  // namespace Tavik
