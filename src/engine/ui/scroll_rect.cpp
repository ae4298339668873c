// Scroll view movement: clamping, dragging, wheel and the fling's deceleration.
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"

namespace Engine {
namespace {

// A fling slower than this (canvas units per second) stops.
constexpr float kStopSpeed = 1;

}  // namespace

RectTransform& ScrollRect::Viewport() const {
    return viewport ? *viewport : Transform();
}

Vector2 ScrollRect::ScrollRange() const {
    if (!content) {
        return {0, 0};
    }
    Rect c = content->GetRect();
    Rect v = Viewport().GetRect();
    // Content 1000 high in a viewport of 600 can move 400; content smaller than the viewport gets
    // 0 and stays put.
    return {std::max(0.0f, c.width - v.width), std::max(0.0f, c.height - v.height)};
}

// Reads `content` without a check, so callers must have ruled out null. An axis that is switched
// off keeps its current position, whatever is asked for.
Vector2 ScrollRect::Clamp(Vector2 position) const {
    Vector2 range = ScrollRange();
    Vector2 current = content->anchoredPosition;
    return {horizontal ? std::clamp(position.x, -range.x, 0.0f) : current.x,
            vertical ? std::clamp(position.y, 0.0f, range.y) : current.y};
}

void ScrollRect::SetContentPosition(Vector2 anchoredPosition) {
    if (!content) {
        return;
    }
    Vector2 target = Clamp(anchoredPosition);
    // Pushing against an edge ends here, so listeners hear only of real moves.
    if (target == content->anchoredPosition) {
        return;
    }
    content->anchoredPosition = target;
    Vector2 normalized = NormalizedPosition();
    // Listeners may add or remove listeners while they run, so a copy is called.
    std::vector<Listener> snapshot = listeners;
    for (const Listener& l : snapshot) {
        l.function(normalized);
    }
}

void ScrollRect::ScrollBy(Vector2 delta) {
    if (content) {
        SetContentPosition(content->anchoredPosition + delta);
    }
}

Vector2 ScrollRect::NormalizedPosition() const {
    if (!content) {
        return {0, 1};
    }
    Vector2 range = ScrollRange();
    Vector2 p = content->anchoredPosition;
    // With a range of 400, an anchored y of 100 gives 0.75. An axis with no range reports its
    // start, left or top, which also avoids dividing by zero.
    return {range.x > 0 ? -p.x / range.x : 0, range.y > 0 ? 1 - p.y / range.y : 1};
}

int ScrollRect::AddValueChangedListener(std::function<void(Vector2)> listener) {
    listeners.push_back({nextListenerId, std::move(listener)});
    return nextListenerId++;
}

void ScrollRect::RemoveValueChangedListener(int listenerId) {
    std::erase_if(listeners, [listenerId](const Listener& l) { return l.id == listenerId; });
}

void ScrollRect::OnPointerDown(const PointerEventData& eventData) {
    // The first pointer down owns the drag until it is released; others are ignored meanwhile.
    // Taking hold also stops a running fling.
    if (!draggingPointer) {
        draggingPointer = eventData.pointerId;
        dragThisFrame = {0, 0};
        velocity = {0, 0};
    }
}

void ScrollRect::OnPointerUp(const PointerEventData& eventData) {
    // The velocity is kept on release: Update carries it on as the fling.
    if (draggingPointer == eventData.pointerId) {
        draggingPointer.reset();
    }
}

void ScrollRect::OnDrag(const PointerEventData& eventData) {
    if (draggingPointer != eventData.pointerId || !content) {
        return;
    }
    GameObject* parent = content->GetGameObject()->Parent();
    // The drag is measured on the screen but anchoredPosition in the parent's units, so the
    // parent's full scale is divided out: 10 pixels at scale 0.5 move the content 20 units. A zero
    // scale cannot be divided by and drops the drag.
    Vector2 scale = parent ? parent->Transform().LossyScale() : Vector2{1, 1};
    if (scale.x == 0 || scale.y == 0) {
        return;
    }
    // Screen y points down, canvas y up: dragging the finger up scrolls the content up.
    Vector2 delta{eventData.delta.x / scale.x, -eventData.delta.y / scale.y};
    Vector2 before = content->anchoredPosition;
    ScrollBy({horizontal ? delta.x : 0, vertical ? delta.y : 0});
    // Adds up the movement left after clamping, since several drags may come in one frame.
    // Dragging against an edge adds nothing and so builds up no fling.
    dragThisFrame = dragThisFrame + (content->anchoredPosition - before);
}

void ScrollRect::OnScroll(const PointerEventData& /*eventData*/, Vector2 scrollDelta) {
    // The wheel takes over from a fling instead of adding to it.
    velocity = {0, 0};
    ScrollBy({horizontal ? -scrollDelta.x * scrollSensitivity : 0,
              vertical ? -scrollDelta.y * scrollSensitivity : 0});
}

void ScrollRect::Update() {
    if (!content) {
        return;
    }
    float dt = GetScene()->Clock().UnscaledDeltaTime();
    // The drag speed below divides by dt, so a frame without elapsed time is skipped.
    if (dt <= 0) {
        return;
    }
    if (draggingPointer) {
        // The fling speed follows the finger, smoothed over a few frames.
        Vector2 measured = dragThisFrame * (1 / dt);
        // At dt 0.02 the speed closes 20% of the gap to the measured one; from dt 0.1 it takes the
        // measured value whole. A finger held still measures 0, so the fling fades before release.
        velocity = velocity + (measured - velocity) * std::min(1.0f, dt * 10);
        dragThisFrame = {0, 0};
        return;
    }
    if (!inertia || (std::abs(velocity.x) < kStopSpeed && std::abs(velocity.y) < kStopSpeed)) {
        velocity = {0, 0};
        return;
    }
    Vector2 before = content->anchoredPosition;
    ScrollBy(velocity * dt);
    Vector2 moved = content->anchoredPosition - before;
    // Raising the rate to dt makes the slowdown independent of the frame rate: the factors of all
    // frames in one second multiply to decelerationRate, so 1000 falls to 135 at the default.
    velocity = velocity * std::pow(decelerationRate, dt);
    // Stopped by an edge: the fling ends on that axis.
    if (moved.x == 0) {
        velocity.x = 0;
    }
    if (moved.y == 0) {
        velocity.y = 0;
    }
}

}  // namespace Engine
