// Pointer events as components receive them, and the handler interfaces the event system calls.
// Every gesture reaches its handler as one press, zero or more drags and one release.
#pragma once

#include "engine/math_types.h"

namespace Engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    // Screen pixels, origin top left, y down.
    Vector2 position{0, 0};
    // Screen pixels moved since the previous event of this pointer (zero on the press).
    Vector2 delta{0, 0};
    // Where this pointer went down, screen pixels.
    Vector2 pressPosition{0, 0};
    // The object that received the press (null when the press hit nothing that handles it).
    GameObject* pointerPress = nullptr;
    // The topmost object under the pointer, set on the press and the release (null over nothing,
    // and on drags, which would otherwise hit-test the whole tree at every move).
    GameObject* pointerCurrentRaycast = nullptr;
};

// Receives the press of a pointer that went down on this object (or a child without a handler).
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

// Receives the release of a pointer this object took the press of, wherever the pointer is.
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// Receives every move of a pointer this object took the press of, wherever the pointer goes.
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
};

// Receives a release over the same object that took the press.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

// Receives a wheel or two-finger scroll over this object (or a child without a handler).
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    // `scrollDelta`: lines, positive y scrolls the content towards its start (up).
    virtual void OnScroll(const PointerEventData& eventData, Vector2 scrollDelta) = 0;
};

}  // namespace Engine
