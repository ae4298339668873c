// The gift box's opening sequence and its reset.
#include "puzzle/gift_box.h"

#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/ui/canvas_group.h"
#include "puzzle/animation_waits.h"

namespace Tavik::Lintra {
namespace {

using Style = UIAnimation::Style;

// Style and curve are set before Play, so the tween starts with them. Returning the animation lets
// a caller start it and wait for it in one expression.
UIAnimation* Started(UIAnimation* animation, Style style,
                     const Engine::AnimationCurve* curve = nullptr) {
    animation->style = style;
    if (curve) {
        animation->animationCurve = *curve;
    }
    animation->Play();
    return animation;
}

// Hides a part when its fade ends.
void HideWhenDone(UIAnimation* fade, Engine::CanvasGroup* part) {
    // Held weakly because the part may be destroyed before its fade ends; the callback then does
    // nothing.
    Engine::Weak<Engine::GameObject> object(part->GetGameObject());
    fade->OnAnimationFinished.Add(part, [object](Engine::GameObject*) {
        if (Engine::GameObject* o = object.Live()) {
            o->SetActive(false);
        }
    });
}

}  // namespace

void GiftBox::Awake() {
    originalParent = GetGameObject()->Parent();
    originalScale = Transform().localScale;
    originalPosition = Transform().anchoredPosition;
}

// Runs in stages: 1 s of flight, a 0.5 s pause, 0.5 s for the lid, then the hints, with the base
// following 0.15 s later for 0.5 s, about 2.65 s in total. If one of the three parts is missing it
// ends at once and the box does not move.
Engine::Routine GiftBox::PlayOpenAnimation() {
    if (!giftBase || !giftTop || !giftContainer) {
        co_return;
    }
    giftContainer->GetGameObject()->SetActive(false);
    Engine::RectTransform* box = RectT();
    std::vector<UIAnimation*> flight;
    flight.push_back(
        Started(UIAnimation::PositionX(box, 0, kFlightSeconds), Style::Custom, &animCurve));
    flight.push_back(
        Started(UIAnimation::PositionY(box, 0, kFlightSeconds), Style::Custom, &animCurve));
    flight.push_back(
        Started(UIAnimation::ScaleX(box, 1, kFlightSeconds), Style::Custom, &animCurve));
    flight.push_back(
        Started(UIAnimation::ScaleY(box, 1, kFlightSeconds), Style::Custom, &animCurve));
    co_await WaitForAnimations(flight);
    co_await Engine::WaitForSeconds(kFlightPause);

    Engine::RectTransform* lid = &giftTop->GetGameObject()->Transform();
    // The lift is not waited for. It takes as long as the lid's fade, which is.
    Started(UIAnimation::PositionY(lid, kLidLift, kPartSeconds), Style::EaseOut);
    UIAnimation* lidFade = UIAnimation::Alpha(giftTop, 0, kPartSeconds);
    HideWhenDone(lidFade, giftTop);
    co_await WaitForAnimation(Started(lidFade, Style::EaseOut));

    giftContainer->GetGameObject()->SetActive(true);
    Engine::RectTransform* hints = &giftContainer->GetGameObject()->Transform();
    Started(UIAnimation::PositionY(hints, kHintsRise, kPartSeconds), Style::EaseOut);
    Started(UIAnimation::Alpha(giftContainer, 0, 1, kPartSeconds), Style::EaseOut);
    // Lets the hints get ahead before the base fades. They start at 2 s and finish at 2.5 s, while
    // the base goes on until 2.65 s.
    co_await Engine::WaitForSeconds(kHintsHeadStart);

    UIAnimation* baseFade = UIAnimation::Alpha(giftBase, 0, kPartSeconds);
    HideWhenDone(baseFade, giftBase);
    co_await WaitForAnimation(Started(baseFade, Style::EaseOut));
}

// Tweens are removed first, since one still running would overwrite the values restored below.
void GiftBox::ResetUI() {
    for (Engine::CanvasGroup* part : {giftBase, giftContainer, giftTop}) {
        if (part) {
            UIAnimation::DestroyAllAnimations(part->GetGameObject());
        }
    }
    UIAnimation::DestroyAllAnimations(GetGameObject());
    if (Engine::GameObject* parent = originalParent.Live();
        parent && GetGameObject()->Parent() != parent) {
        // The parent is restored before the position, because an anchored position is measured
        // against the parent.
        GetGameObject()->SetParent(parent, false);
    }
    Transform().localScale = originalScale;
    Transform().anchoredPosition = originalPosition;
    if (giftContainer) {
        giftContainer->GetGameObject()->SetActive(false);
        giftContainer->alpha = 1;
        giftContainer->GetGameObject()->Transform().anchoredPosition = {0, 0};
    }
    if (giftBase) {
        // Undoes HideWhenDone, which left the base inactive once its fade ended; the lid needs the
        // same below.
        giftBase->GetGameObject()->SetActive(true);
        giftBase->alpha = 1;
    }
    if (giftTop) {
        giftTop->GetGameObject()->SetActive(true);
        giftTop->alpha = 1;
        giftTop->GetGameObject()->Transform().anchoredPosition = {0, 0};
    }
}

}  // namespace Tavik::Lintra
