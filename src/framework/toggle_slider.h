// A sliding on/off switch: a knob on a track, tapped or dragged, with a tinted handle and on/off
// labels that follow the knob.
#pragma once

#include "engine/input/pointer_handlers.h"
#include "engine/math_types.h"
#include "framework/multicast_callback.h"
#include "framework/ui_component.h"

namespace Engine {
class Graphic;
class Text;
}  // namespace Engine

namespace Tavik {

// Tap rules: without handleFollowsMouse the press, every drag event and the release each decide:
// on the left half it turns off, on the right half on (unchanged state: nothing), so dragging
// across the middle flips it at once. With handleFollowsMouse the knob follows the finger and
// only the release decides; releasing on the current state's side leaves the knob where it was
// let go.
//
// The element settings are plain pointers; they are checked before every use, so a destroyed
// knob, track, tint or label is skipped rather than touched.
class ToggleSlider : public UIComponent,
                     public Engine::IPointerDownHandler,
                     public Engine::IDragHandler,
                     public Engine::IPointerUpHandler {
  public:
    // The state applied when the switch first runs.
    bool defaultIsOn = true;
    // The knob, a child of the track anchored at its centre.
    Engine::RectTransform* handle = nullptr;
    // The track; its width w bounds the knob to -w/2 … +w/2.
    Engine::RectTransform* handleSlideArea = nullptr;
    // Seconds of the knob's slide; 0 or less: it jumps.
    float handleAnimSpeed = 0;
    bool handleFollowsMouse = false;
    // Optional; tinted from the off colour to the on colour.
    Engine::Graphic* handleColorGraphic = nullptr;
    Engine::Color handleOnColor = Engine::Color::White();
    Engine::Color handleOffColor = Engine::Color::White();
    // Optional labels, shown by alpha.
    Engine::Text* onText = nullptr;
    Engine::Text* offText = nullptr;
    // Called by every SetToggle, even when the state did not change.
    MulticastCallback<bool> OnValueChanged;

    bool IsOn() const { return isOn; }
    bool IsHandleMoving() const { return isHandleMoving; }
    bool IsHandleAnimating() const { return isHandleAnimating; }

    // Sets the state and moves the knob (sliding when `animate` and the speed allows).
    void SetToggle(bool on, bool animate);
    void Toggle() { SetToggle(!isOn, true); }
    // The switch's first-run setup (the default state, without animation), once. Whoever sets the
    // state before the switch's own first frame calls it first, so the default cannot land later.
    void InitializeToggle();

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;

  protected:
    void Start() override { InitializeToggle(); }
    // Tint and labels follow the knob while it moves.
    void Update() override;

  private:
    Engine::RectTransform* Handle() const { return handleGuard.Resolve(handle); }
    Engine::RectTransform* SlideArea() const { return slideAreaGuard.Resolve(handleSlideArea); }
    void SetUI(float t);
    float TrackWidth() const;
    void UpdateHandlePosition(Engine::Vector2 screenPosition, bool dragEnded);

    bool isOn = false;
    bool initialized = false;
    bool isHandleMoving = false;
    bool isHandleAnimating = false;
    GuardedSetting<Engine::RectTransform> handleGuard;
    GuardedSetting<Engine::RectTransform> slideAreaGuard;
    GuardedSetting<Engine::Graphic> colorGuard;
    GuardedSetting<Engine::Text> onTextGuard;
    GuardedSetting<Engine::Text> offTextGuard;
};

}  // namespace Tavik
