// The popup life cycle and its opening and closing animations.
#include "framework/popup.h"

#include "engine/game_object.h"
#include "engine/weak.h"
#include "framework/popup_manager.h"
#include "framework/ui_animation.h"

namespace Tavik {

void Popup::Initialize() {
    AnimContainer();  // notes the container while it surely lives
    GetGameObject()->SetActive(false);
    CG()->alpha = 0;
    state = State::Hidden;
}

bool Popup::Show() {
    return Show({}, nullptr);
}

bool Popup::Show(const std::vector<std::any>& inData, PopupClosed closed) {
    if (state != State::Hidden) {
        return false;
    }
    callback = std::move(closed);
    state = State::Showing;
    GetGameObject()->SetActive(true);
    Engine::RectTransform* container = AnimContainer();
    if (animType == AnimType::Zoom && container) {
        PlayZoom(*container);
    } else {
        PlayFade();
    }
    OnShowing(inData);
    return true;
}

void Popup::PrepareOpening(UIAnimation* animation, float from, float to) {
    animation->fromValue = from;
    animation->toValue = to;
    animation->duration = animDuration;
    animation->startOnFirstFrame = true;
    animation->useCurrentFrom = false;
    animation->destroyOnFinish = true;
}

void Popup::MarkShown() {
    // Only an opening still in progress may finish; a dead opening never gets here.
    if (state == State::Showing) {
        state = State::Shown;
    }
}

void Popup::PlayFade() {
    UIAnimation* fade =
        UIAnimation::GetUIAnimation(CG()->GetGameObject(), UIAnimation::Type::Alpha);
    PrepareOpening(fade, 0, 1);
    Engine::Weak<Popup> self(this);
    fade->OnAnimationFinished.Add([self](Engine::GameObject*) {
        if (Popup* popup = self.Live()) {
            popup->MarkShown();
        }
    });
    fade->Play();
}

void Popup::PlayZoom(Engine::RectTransform& zoomed) {
    UIAnimation* fade =
        UIAnimation::GetUIAnimation(CG()->GetGameObject(), UIAnimation::Type::Alpha);
    PrepareOpening(fade, 0, 1);
    fade->style = UIAnimation::Style::EaseOut;
    Engine::GameObject* container = zoomed.GetGameObject();
    UIAnimation* scaleX = UIAnimation::GetUIAnimation(container, UIAnimation::Type::ScaleX);
    PrepareOpening(scaleX, 0, 1);
    scaleX->style = UIAnimation::Style::Custom;
    scaleX->animationCurve = animCurve;
    UIAnimation* scaleY = UIAnimation::GetUIAnimation(container, UIAnimation::Type::ScaleY);
    PrepareOpening(scaleY, 0, 1);
    scaleY->style = UIAnimation::Style::Custom;
    scaleY->animationCurve = animCurve;
    Engine::Weak<Popup> self(this);
    scaleY->OnAnimationFinished.Add([self](Engine::GameObject*) {
        if (Popup* popup = self.Live()) {
            popup->MarkShown();
        }
    });
    fade->Play();
    scaleX->Play();
    scaleY->Play();
}

void Popup::Hide(bool cancelled) {
    Hide(cancelled, {});
}

void Popup::Hide(bool cancelled, const std::vector<std::any>& outData) {
    if (state == State::Hidden || state == State::Hidding) {
        return;
    }
    if (state == State::Showing) {
        // The zoom stops at its current scale; its finish callbacks must never run.
        UIAnimation::DestroyAllAnimations(GetGameObject());
        if (Engine::RectTransform* container = AnimContainer()) {
            UIAnimation::DestroyAllAnimations(container->GetGameObject());
        }
    }
    state = State::Hidding;
    // Taken out first: the callback may open this popup's successor, or this popup again later.
    PopupClosed closed = std::move(callback);
    callback = nullptr;
    if (closed) {
        closed(cancelled, outData);
    }
    PlayClosingFade();
    OnHiding();
}

void Popup::HideWithAction(const std::string& action) {
    Hide(false, {std::any(action)});
}

void Popup::PlayClosingFade() {
    UIAnimation* fade =
        UIAnimation::GetUIAnimation(CG()->GetGameObject(), UIAnimation::Type::Alpha);
    fade->fromValue = 1;
    fade->toValue = 0;
    fade->style = UIAnimation::Style::EaseOut;
    fade->duration = animDuration;
    fade->startOnFirstFrame = true;
    fade->useCurrentFrom = false;
    fade->destroyOnFinish = true;
    Engine::Weak<Popup> self(this);
    fade->OnAnimationFinished.Add([self](Engine::GameObject*) {
        Popup* popup = self.Live();
        if (popup && popup->state == State::Hidding) {
            popup->state = State::Hidden;
            popup->GetGameObject()->SetActive(false);
        }
    });
    fade->Play();
}

void Popup::OnHiding() {
    if (PopupManager* manager = PopupManager::Exists() ? PopupManager::Instance() : nullptr) {
        manager->OnPopupHiding(this);
    }
}

}  // namespace Tavik
