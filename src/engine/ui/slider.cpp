// Slider value rules and pointer-driven changes.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/input/rect_transform_utility.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas_group.h"

namespace Engine {

float Slider::Sanitize(float candidate) const {
    float low = std::min(minValue, maxValue);
    float high = std::max(minValue, maxValue);
    // NaN from a degenerate rectangle would otherwise stick.
    if (std::isnan(candidate)) {
        candidate = low;
    }
    float clamped = std::clamp(candidate, low, high);
    return wholeNumbers ? std::round(clamped) : clamped;
}

void Slider::SetValueWithoutNotify(float newValue) {
    value = Sanitize(newValue);
    UpdateFill();
}

void Slider::SetValue(float newValue) {
    float before = value;
    SetValueWithoutNotify(newValue);
    if (value != before) {
        std::vector<Listener> snapshot = listeners;
        for (const Listener& l : snapshot) {
            l.function(value);
        }
    }
}

float Slider::NormalizedValue() const {
    return maxValue == minValue ? 0 : (value - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float normalized) {
    SetValue(minValue + (maxValue - minValue) * normalized);
}

int Slider::AddValueChangedListener(std::function<void(float)> listener) {
    listeners.push_back({nextListenerId, std::move(listener)});
    return nextListenerId++;
}

void Slider::RemoveValueChangedListener(int listenerId) {
    std::erase_if(listeners, [listenerId](const Listener& l) { return l.id == listenerId; });
}

void Slider::UpdateFill() {
    if (fillRect) {
        fillRect->anchorMin = {0, 0};
        fillRect->anchorMax = {std::clamp(NormalizedValue(), 0.0f, 1.0f), 1};
        fillRect->sizeDelta = {0, 0};
        fillRect->anchoredPosition = {0, 0};
    }
}

bool Slider::IsInteractable() const {
    return interactable && (!GetGameObject() || CombineCanvasGroups(*GetGameObject()).interactable);
}

void Slider::SetFromScreenPoint(Vector2 screenPoint) {
    if (!IsInteractable()) {
        return;
    }
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(Transform(), screenPoint,
                                                                  local)) {
        return;
    }
    Rect r = Transform().GetRect();
    if (r.width <= 0) {
        return;
    }
    SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& eventData) {
    SetFromScreenPoint(eventData.position);
}

void Slider::OnDrag(const PointerEventData& eventData) {
    SetFromScreenPoint(eventData.position);
}

}  // namespace Engine
