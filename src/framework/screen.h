// A full-screen page of the interface. Screens stay active all the time; showing and hiding only
// change their opacity group (alpha and input) with a fade or a horizontal swipe.
#pragma once

#include <functional>
#include <string>

#include "engine/animation_curve.h"
#include "framework/adjust_rect_transform_for_safe_area.h"
#include "framework/multicast_callback.h"
#include "framework/ui_animation.h"

namespace Tavik {

class Screen : public AdjustRectTransformForSafeArea {
  public:
    struct TransitionInfo {
        enum class Type { Fade = 0, Swipe = 1 };

        // False: the screen appears or disappears at once.
        bool animate = false;
        Type animationType = Type::Fade;
        // Seconds.
        float animationDuration = 0;
        UIAnimation::Style animationStyle = UIAnimation::Style::Linear;
        // Used when the style is Custom.
        Engine::AnimationCurve animationCurve;
        // Invoked at every transition, animated or not.
        MulticastCallback<> onTransition;
    };

    // The screen's id ("main", "bundles", …).
    std::string id;
    TransitionInfo showTransition;
    TransitionInfo hideTransition;

    const std::string& Id() const { return id; }

    // Called by the screen manager once, before the first hide; subclasses set themselves up.
    virtual void Initialize() {}
    // `back`: the move goes backwards (mirrored swipe); `immediate`: no animation. Show first cuts
    // a running hide transition (its fade and swipe and their callbacks) and puts the screen back
    // at x 0, so a hide and a show of different kinds never leave the screen off-screen or clear.
    virtual void Show(bool back, bool immediate);
    // Hide cuts a running show that it does not re-use (both when the hide is not animated, the
    // other kind's otherwise) so the show cannot make the hidden screen visible again; x is kept.
    virtual void Hide(bool back, bool immediate);
    // Hooks after the transition has started.
    virtual void OnShowing() {}
    virtual void OnHiding() {}

    // Alpha 1 or 0; interactable and blocking input only while visible.
    void SetVisibility(bool visible);

  private:
    void Transition(TransitionInfo& info, bool back, bool immediate, bool show);
    void PlayTransition(TransitionInfo& info, UIAnimation* animation, float from, float to, float d,
                        bool show);
    // Destroys the running Alpha (fade) and PositionX (swipe) instances and drops their callbacks.
    void CutTransitions(bool fade, bool swipe);
};

}  // namespace Tavik
