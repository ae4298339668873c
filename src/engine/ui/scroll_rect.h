// A scroll view: a content element moved inside a viewport by dragging, flinging (inertia) and the
// wheel, clamped so the content never leaves the viewport's edges.
//
// The content is expected anchored at the viewport's top left with its pivot on its top edge (as a
// vertical list's content is): anchored y 0 shows the top, y grows as the content scrolls up.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/input/pointer_handlers.h"

namespace Engine {

class RectTransform;

class ScrollRect : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IDragHandler,
                   public IScrollHandler {
  public:
    RectTransform* content = nullptr;
    // Null: the scroll view's own rectangle is the viewport.
    RectTransform* viewport = nullptr;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    // Fraction of the fling speed left after one second.
    float decelerationRate = 0.135f;
    // Canvas units per wheel line.
    float scrollSensitivity = 60;

    RectTransform& Viewport() const;
    // Moves the content (clamped) and tells the listeners when it moved.
    void SetContentPosition(Vector2 anchoredPosition);
    void ScrollBy(Vector2 delta);
    // 0..1 per axis; y 1 at the top, x 0 at the left.
    Vector2 NormalizedPosition() const;
    void StopMovement() { velocity = {0, 0}; }
    Vector2 Velocity() const { return velocity; }

    // Listeners get the normalised position after every move. Returns an id for removal.
    int AddValueChangedListener(std::function<void(Vector2)> listener);
    void RemoveValueChangedListener(int listenerId);
    size_t ValueChangedListenerCount() const { return listeners.size(); }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnScroll(const PointerEventData& eventData, Vector2 scrollDelta) override;

  protected:
    void Update() override;

  private:
    // How far the content can move: x from -range.x to 0, y from 0 to range.y.
    Vector2 ScrollRange() const;
    Vector2 Clamp(Vector2 position) const;

    struct Listener {
        int id;
        std::function<void(Vector2)> function;
    };
    std::vector<Listener> listeners;
    int nextListenerId = 1;
    std::optional<int> draggingPointer;
    Vector2 dragThisFrame{0, 0};
    Vector2 velocity{0, 0};
};

}  // namespace Engine
