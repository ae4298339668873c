// Rectangle layout and point conversion along the parent chain.
#include "engine/rect_transform.h"

#include <cmath>
#include <numbers>

#include "engine/game_object.h"

namespace Engine {
namespace {

// Derives an element's size and position from its parent's rectangle and maps points between
// local, parent and world space. Local space has its origin at the pivot. Sizes and positions are
// worked out afresh up the chain at each call, so a change to an ancestor shows at once and deep
// trees cost more. World conversions apply one level at a time, outwards through LocalToParent and
// inwards through ParentToLocal.
Vector2 Rotate(Vector2 p, float degrees) {
    if (degrees == 0) {
        return p;
    }
    double radians = degrees * std::numbers::pi / 180.0;
    double c = std::cos(radians);
    double s = std::sin(radians);
    return {static_cast<float>(p.x * c - p.y * s), static_cast<float>(p.x * s + p.y * c)};
}

}  // namespace

const RectTransform* RectTransform::ParentTransform() const {
    GameObject* parent = owner ? owner->Parent() : nullptr;
    return parent ? &parent->Transform() : nullptr;
}

Rect RectTransform::GetRect() const {
    Rect parentRect;
    if (const RectTransform* parent = ParentTransform()) {
        parentRect = parent->GetRect();
    }
    // sizeDelta is added to the span between the anchors: a parent 200 wide with anchors 0.25 and
    // 0.75 and a sizeDelta of 10 gives 110, and a pivot of 0.5 puts x at -55. Without a parent the
    // span is zero and sizeDelta is the full size.
    float width = parentRect.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    float height = parentRect.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return {-pivot.x * width, -pivot.y * height, width, height};
}

Vector2 RectTransform::LocalPosition() const {
    const RectTransform* parent = ParentTransform();
    if (!parent) {
        return anchoredPosition;
    }
    Rect p = parent->GetRect();
    // The reference point sits between the anchors at the pivot's fraction. With a parent 200 wide
    // whose x is -100, anchors 0 and 1 and a pivot of 0.5, it falls at 0, and an anchoredPosition
    // of 10 gives 10.
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {p.x + p.width * ax + anchoredPosition.x, p.y + p.height * ay + anchoredPosition.y};
}

void RectTransform::SetLocalPosition(Vector2 position) {
    Vector2 current = LocalPosition();
    // The anchor reference does not depend on anchoredPosition, so shifting by the difference
    // lands on the requested position.
    anchoredPosition = anchoredPosition + (position - current);
}

Vector2 RectTransform::OffsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::OffsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 value) {
    // Moves the minimum edge and keeps the maximum one. With size 100, position 0 and pivot 0.5
    // the offsets are -50 and 50; setting the minimum to -30 makes the size 80 and the position
    // 10, which leaves the maximum at 50.
    Vector2 change = value - OffsetMin();
    sizeDelta = sizeDelta - change;
    anchoredPosition = anchoredPosition + change * Vector2{1 - pivot.x, 1 - pivot.y};
}

void RectTransform::SetOffsetMax(Vector2 value) {
    // Mirror of SetOffsetMin: the size grows by the change and the position moves by the pivot's
    // share, so the minimum edge stays put.
    Vector2 change = value - OffsetMax();
    sizeDelta = sizeDelta + change;
    anchoredPosition = anchoredPosition + change * pivot;
}

void RectTransform::Stretch() {
    // Anchors at the parent's corners with no extra size fill the parent at any size; pivot,
    // rotation and scale keep their values.
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Vector2 RectTransform::LocalToParent(Vector2 local) const {
    // The order is scale, rotate, then translate; ParentToLocal undoes these steps in reverse, and
    // the two must change together.
    Vector2 scaled{local.x * localScale.x, local.y * localScale.y};
    return LocalPosition() + Rotate(scaled, localRotation);
}

Vector2 RectTransform::ParentToLocal(Vector2 inParent) const {
    Vector2 unrotated = Rotate(inParent - LocalPosition(), -localRotation);
    // A zero scale collapses the element: every point maps onto its pivot.
    float sx = localScale.x == 0 ? 0 : unrotated.x / localScale.x;
    float sy = localScale.y == 0 ? 0 : unrotated.y / localScale.y;
    return {sx, sy};
}

Vector2 RectTransform::LocalToWorld(Vector2 local) const {
    Vector2 p = LocalToParent(local);
    for (const RectTransform* t = ParentTransform(); t; t = t->ParentTransform()) {
        p = t->LocalToParent(p);
    }
    return p;
}

Vector2 RectTransform::WorldToLocal(Vector2 world) const {
    if (const RectTransform* parent = ParentTransform()) {
        // The recursion reaches the root first, so ancestors are undone from the outermost inwards
        // before this element's own transform.
        return ParentToLocal(parent->WorldToLocal(world));
    }
    return ParentToLocal(world);
}

void RectTransform::GetWorldCorners(Vector2 corners[4]) const {
    Rect r = GetRect();
    // Corners run from bottom left through top left and top right to bottom right, as named in the
    // element's unrotated local space.
    corners[0] = LocalToWorld({r.x, r.y});
    corners[1] = LocalToWorld({r.x, r.yMax()});
    corners[2] = LocalToWorld({r.xMax(), r.yMax()});
    corners[3] = LocalToWorld({r.xMax(), r.y});
}

Vector2 RectTransform::LossyScale() const {
    Vector2 scale{localScale.x, localScale.y};
    // Multiplies the scales alone and ignores rotation, so under a rotated, unevenly scaled
    // ancestor the result does not describe the true stretch along each axis.
    for (const RectTransform* t = ParentTransform(); t; t = t->ParentTransform()) {
        scale = scale * Vector2{t->localScale.x, t->localScale.y};
    }
    return scale;
}

}  // namespace Engine
