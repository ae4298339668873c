// Screen points against layout rectangles, through the root canvas (screen pixels, origin top
// left, y down; see Canvas).
#pragma once

#include "engine/math_types.h"

namespace Engine {

class Canvas;
class GameObject;
class RectTransform;

namespace RectTransformUtility {

// The nearest canvas at or above `object`; null when the object is in no canvas.
Canvas* FindCanvas(const GameObject& object);
// The outermost canvas at or above `object`, the one fitted to the screen (a nested canvas lays
// out like a plain element and knows neither the screen's size nor its scale); null when none.
// Screen points are converted through it, as hit-testing does.
Canvas* FindRootCanvas(const GameObject& object);

// Converts a screen point into `rect`'s local space (origin at its pivot, y up). False, with
// `localPoint` untouched, when the element is in no canvas.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                        Vector2& localPoint);

// Whether the screen point falls inside `rect` (edges included).
bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint);

// The screen point (y down) of a point in `rect`'s local space; the point itself when in no canvas.
Vector2 LocalPointToScreenPoint(const RectTransform& rect, Vector2 localPoint);

}  // namespace RectTransformUtility
}  // namespace Engine
