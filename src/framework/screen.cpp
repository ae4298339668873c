// Screen transitions: fade and swipe, and cutting a running transition the next one replaces.
#include "framework/screen.h"

#include "engine/game_object.h"
#include "engine/weak.h"

namespace Tavik {

// Brings a screen in or out by animating its opacity or its horizontal position. Showing and
// hiding both cut the animations that would get in the way, then run one shared step that picks
// start and end values, starts the animation and invokes the settings' callback; the screen's own
// hook comes last. An animated hide keeps the screen visible until a finish callback switches it
// off, so that callback must be dropped whenever the hide is cut short.
void Screen::Show(bool back, bool immediate) {
    // A pending hide callback would make the screen invisible after this show.
    CutTransitions(true, true);
    RectT()->anchoredPosition.x = 0;
    Transition(showTransition, back, immediate, true);
    OnShowing();
}

void Screen::Hide(bool back, bool immediate) {
    // A show of the hide's own kind is re-targeted by it; any other would go on writing alpha 1
    // (or x) and leave the hidden screen drawn though dead to touch.
    bool animated = hideTransition.animate;
    bool fades = animated && hideTransition.animationType == TransitionInfo::Type::Fade;
    bool swipes = animated && hideTransition.animationType == TransitionInfo::Type::Swipe;
    // For a swipe hide, fades is false and swipes is true, so a running fade is cut and a running
    // swipe is left for the new transition to take over. A hide without animation cuts both.
    CutTransitions(!fades, !swipes);
    Transition(hideTransition, back, immediate, false);
    OnHiding();
}

void Screen::SetVisibility(bool visible) {
    Engine::CanvasGroup* group = CG();
    group->alpha = visible ? 1 : 0;
    group->interactable = visible;
    group->blocksRaycasts = visible;
}

void Screen::CutTransitions(bool fade, bool swipe) {
    auto cut = [](Engine::GameObject* object, UIAnimation::Type type) {
        for (const auto& c : object->Components()) {
            auto* a = dynamic_cast<UIAnimation*>(c.get());
            if (a && a->type == type && !a->IsDestroyed()) {
                // Cleared before the animation is destroyed, so the end of a cut hide cannot
                // switch off a screen that has since been shown.
                a->OnAnimationFinished.Clear();
                a->DestroyAnimation();
            }
        }
    };
    // Fades sit on the canvas group's object and swipes on the screen's own object, matching where
    // Transition requests them.
    if (fade) {
        cut(CG()->GetGameObject(), UIAnimation::Type::Alpha);
    }
    if (swipe) {
        cut(GetGameObject(), UIAnimation::Type::PositionX);
    }
}

void Screen::Transition(TransitionInfo& info, bool back, bool immediate, bool show) {
    if (!info.animate) {
        SetVisibility(show);
    } else {
        // A hide also needs the screen visible at first, since a swipe only moves it. Input stays
        // on as well until the finish callback runs.
        SetVisibility(true);
        float d = immediate ? 0 : info.animationDuration;
        if (info.animationType == TransitionInfo::Type::Swipe) {
            float w = RectT()->GetRect().width;
            // With a width of 1000, a forward switch brings the new screen from 1000 to 0 while
            // the old one goes from 0 to -1000; going back, they run from -1000 to 0 and from 0 to
            // 1000. Both screens therefore travel the same way.
            float from = show ? (back ? -w : w) : 0;
            float to = show ? 0 : (back ? w : -w);
            PlayTransition(
                info, UIAnimation::GetUIAnimation(GetGameObject(), UIAnimation::Type::PositionX),
                from, to, d, show);
        } else {
            PlayTransition(
                info, UIAnimation::GetUIAnimation(CG()->GetGameObject(), UIAnimation::Type::Alpha),
                show ? 0 : 1, show ? 1 : 0, d, show);
        }
        // An immediate hide still starts an animation, of zero duration. Switching off here means
        // the screen does not wait for that animation's callback.
        if (immediate && !show) {
            SetVisibility(false);
        }
    }
    info.onTransition.Invoke();
}

void Screen::PlayTransition(TransitionInfo& info, UIAnimation* animation, float from, float to,
                            float d, bool show) {
    animation->useCurrentFrom = false;
    animation->duration = d;
    animation->fromValue = from;
    animation->toValue = to;
    animation->destroyOnFinish = true;
    animation->style = info.animationStyle;
    animation->animationCurve = info.animationCurve;
    animation->startOnFirstFrame = true;
    // A re-used animation may still carry the callback of an earlier transition.
    animation->OnAnimationFinished.Clear();
    if (!show) {
        // The callback holds the screen weakly, so an animation that finishes after the screen is
        // gone does nothing.
        Engine::Weak<Screen> self(this);
        animation->OnAnimationFinished.Add([self](Engine::GameObject*) {
            if (Screen* screen = self.Live()) {
                screen->SetVisibility(false);
            }
        });
    }
    animation->Play();
}

}  // namespace Tavik
