// A value between a minimum and a maximum, set by code or by pressing and dragging along the
// slider's own rectangle (left to right). A fill rectangle, when set, is stretched to the value.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/input/pointer_handlers.h"

namespace Engine {

class RectTransform;

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    // Optional: its anchorMax.x follows the normalised value (anchors 0..value, no offsets).
    RectTransform* fillRect = nullptr;

    // Its own flag and the combined CanvasGroups allow pointer changes (code may always set it).
    bool IsInteractable() const;

    float Value() const { return value; }
    // Clamps (and rounds for whole numbers); listeners hear only real changes.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    // 0 at the minimum, 1 at the maximum.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    // Returns an id for RemoveValueChangedListener.
    int AddValueChangedListener(std::function<void(float)> listener);
    void RemoveValueChangedListener(int listenerId);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;

  private:
    float Sanitize(float candidate) const;
    void UpdateFill();
    void SetFromScreenPoint(Vector2 screenPoint);

    struct Listener {
        int id;
        std::function<void(float)> function;
    };
    float value = 0;
    std::vector<Listener> listeners;
    int nextListenerId = 1;
};

}  // namespace Engine
