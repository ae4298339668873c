// Screen points through the root canvas into element space and back.
#include "engine/input/rect_transform_utility.h"

#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas.h"

namespace Engine::RectTransformUtility {

// Converts screen points into an element's local space and back by climbing the parent chain to a
// canvas and joining that canvas's screen mapping with the element's own transform. Both point
// conversions go through the outermost canvas, and the containment test builds on the first of
// them. Nothing is cached, so each call walks the parents again.
Canvas* FindCanvas(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (Canvas* canvas = o->GetComponent<Canvas>()) {
            return canvas;
        }
    }
    return nullptr;
}

Canvas* FindRootCanvas(const GameObject& object) {
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        if (Canvas* canvas = o->GetComponent<Canvas>()) {
            // There is no early return here: a later match lies further out and replaces the
            // earlier one, so the last canvas met on the way up wins.
            root = canvas;
        }
    }
    return root;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                        Vector2& localPoint) {
    const GameObject* object = rect.GetGameObject();
    Canvas* canvas = object ? FindRootCanvas(*object) : nullptr;
    if (!canvas) {
        return false;
    }
    localPoint = rect.WorldToLocal(canvas->ScreenToWorld(screenPoint));
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    // Filled only when the conversion succeeds; the && below keeps the rectangle test from running
    // on a point that was never converted.
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, local) &&
           rect.GetRect().Contains(local);
}

Vector2 LocalPointToScreenPoint(const RectTransform& rect, Vector2 localPoint) {
    const GameObject* object = rect.GetGameObject();
    Canvas* canvas = object ? FindRootCanvas(*object) : nullptr;
    if (!canvas) {
        return localPoint;
    }
    return canvas->WorldToScreen(rect.LocalToWorld(localPoint));
}

}  // namespace Engine::RectTransformUtility
