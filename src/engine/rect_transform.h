// Layout rectangle of a GameObject, computed from its parent's rectangle as UI engines do.
//
// Coordinates: y grows upwards. An element's local space has its origin at its pivot; its rect
// runs from -pivot * size to (1 - pivot) * size. The element's pivot sits in its parent's local
// space at the anchor reference point (the parent-rect point at anchorMin + (anchorMax -
// anchorMin) * pivot) plus anchoredPosition. World space is the root's parent space: for a root
// canvas that is screen pixels with y up (see Canvas).
#pragma once

#include "engine/math_types.h"

namespace Engine {

class GameObject;

class RectTransform {
  public:
    explicit RectTransform(GameObject* ownerObject) : owner(ownerObject) {}

    // The object this transform belongs to.
    GameObject* GetGameObject() const { return owner; }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector3 localScale{1, 1, 1};
    // Rotation about the z axis, degrees counter-clockwise.
    float localRotation = 0;

    // The element's rectangle in its own local space.
    Rect GetRect() const;
    Vector2 Size() const {
        Rect r = GetRect();
        return {r.width, r.height};
    }
    // Position of the pivot in the parent's local space.
    Vector2 LocalPosition() const;
    // Moves the element so its pivot lands at `position` in the parent's local space.
    void SetLocalPosition(Vector2 position);

    // The edges relative to the anchors, as engines of this kind expose them.
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    // Fills the parent: anchors 0..1, no offsets.
    void Stretch();
    void SetSizeWithCurrentAnchors(Vector2 size) { sizeDelta = size; }

    // Point conversion between this element's local space, its parent's, and world space.
    Vector2 LocalToParent(Vector2 local) const;
    Vector2 ParentToLocal(Vector2 inParent) const;
    Vector2 LocalToWorld(Vector2 local) const;
    Vector2 WorldToLocal(Vector2 world) const;
    // The four corners of the rect in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector2 corners[4]) const;
    // The scale from local units to world units on each axis (product of the chain's scales).
    Vector2 LossyScale() const;

  private:
    const RectTransform* ParentTransform() const;
    GameObject* owner;
};

}  // namespace Engine
