// The switch's state, knob slide, tint and pointer rules.
#include "framework/toggle_slider.h"

#include <algorithm>

#include "engine/input/rect_transform_utility.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/ui_animation.h"

namespace Tavik {

// Turns presses, drags and releases on a track into an on/off state, shown by the knob's position,
// a tint and two label alphas. Pointer events go through UpdateHandlePosition, which either moves
// the knob or calls SetToggle; SetToggle stores the state, notifies listeners and places or slides
// the knob. While the knob is held or sliding, Update derives the look from its position.
void ToggleSlider::InitializeToggle() {
    if (initialized) {
        return;
    }
    // Set before SetToggle, so a listener that calls InitializeToggle again returns at once.
    initialized = true;
    SetToggle(defaultIsOn, false);
}

float ToggleSlider::TrackWidth() const {
    const Engine::RectTransform* track = SlideArea();
    return track ? track->GetRect().width : 0;
}

// Listeners run after isOn changes but before the knob moves. On a track 200 wide the knob goes to
// 100 for on and -100 for off.
void ToggleSlider::SetToggle(bool on, bool animate) {
    isOn = on;
    OnValueChanged.Invoke(on);
    float x = TrackWidth() * (on ? 0.5f : -0.5f);
    Engine::RectTransform* knob = Handle();
    if (!knob) {
        SetUI(on ? 1 : 0);
        return;
    }
    if (animate && handleAnimSpeed > 0) {
        UIAnimation* slide =
            UIAnimation::GetUIAnimation(knob->GetGameObject(), UIAnimation::Type::PositionX);
        slide->destroyOnFinish = true;
        slide->useCurrentFrom = true;
        slide->duration = handleAnimSpeed;
        slide->toValue = x;
        slide->style = UIAnimation::Style::EaseOut;
        isHandleAnimating = true;
        // The tween may be re-used from a slide still running, whose callback holds the earlier
        // target state; without Clear both would run at the end.
        slide->OnAnimationFinished.Clear();
        slide->OnAnimationFinished.Add(this, [this, on](Engine::GameObject*) {
            isHandleAnimating = false;
            SetUI(on ? 1 : 0);
        });
        slide->Play();
    } else {
        knob->anchoredPosition = {x, 0};
        SetUI(on ? 1 : 0);
    }
}

void ToggleSlider::SetUI(float t) {
    float c = std::clamp(t, 0.0f, 1.0f);
    if (Engine::Graphic* tinted = colorGuard.Resolve(handleColorGraphic)) {
        const Engine::Color& off = handleOffColor;
        const Engine::Color& on = handleOnColor;
        tinted->color = {Engine::Lerp(off.r, on.r, c), Engine::Lerp(off.g, on.g, c),
                         Engine::Lerp(off.b, on.b, c), Engine::Lerp(off.a, on.a, c)};
    }
    if (Engine::Text* label = onTextGuard.Resolve(onText)) {
        label->color.a = c;
    }
    if (Engine::Text* label = offTextGuard.Resolve(offText)) {
        label->color.a = 1 - c;
    }
}

void ToggleSlider::Update() {
    if (!isHandleMoving && !isHandleAnimating) {
        return;
    }
    float w = TrackWidth();
    if (Engine::RectTransform* knob = Handle(); knob && w > 0) {
        // Maps -w/2..w/2 to 0..1: with w = 200, a knob at -50 gives 0.25, so the on label's alpha
        // is 0.25 and the off label's 0.75.
        SetUI((knob->anchoredPosition.x + w / 2) / w);
    }
}

void ToggleSlider::OnPointerDown(const Engine::PointerEventData& eventData) {
    isHandleMoving = true;
    UpdateHandlePosition(eventData.position, false);
}

void ToggleSlider::OnDrag(const Engine::PointerEventData& eventData) {
    UpdateHandlePosition(eventData.position, false);
}

void ToggleSlider::OnPointerUp(const Engine::PointerEventData& eventData) {
    isHandleMoving = false;
    UpdateHandlePosition(eventData.position, true);
}

void ToggleSlider::UpdateHandlePosition(Engine::Vector2 screenPosition, bool dragEnded) {
    Engine::Vector2 local;
    const Engine::RectTransform* track = SlideArea();
    if (!track || !Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                      *track, screenPosition, local)) {
        return;
    }
    float half = TrackWidth() / 2;
    float x = std::clamp(local.x, -half, half);
    if (!dragEnded && handleFollowsMouse) {
        if (Engine::RectTransform* knob = Handle()) {
            knob->anchoredPosition = {x, 0};
        }
        return;
    }
    // The exact centre counts as off. The isOn checks keep repeated drag events on one side from
    // notifying listeners again.
    if (x <= 0 && isOn) {
        SetToggle(false, true);
    } else if (x > 0 && !isOn) {
        SetToggle(true, true);
    }
}

}  // namespace Tavik
