// The progress bar's width rule, its end-of-frame set and its animated change.
#include "framework/progress_bar.h"

#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "framework/ui_animation.h"

namespace Tavik {

float ProgressBar::GetBarWidth(float progress) const {
    if (progress <= 0) {
        return 0;
    }
    float trackWidth = barFillArea ? barFillArea->GetRect().width : minSize;
    return minSize + (trackWidth - minSize) * progress;
}

void ProgressBar::SetProgress(float progress) {
    CancelPendingProgress();
    pendingValue = progress;
    // An inactive bar keeps the value until OnEnable: a routine cannot run there, and its
    // track's width is not yet laid out.
    if (IsActiveAndEnabled() && GetScene()) {
        StartPendingSet();
    }
}

void ProgressBar::OnEnable() {
    if (pendingValue) {
        StartPendingSet();
    }
}

void ProgressBar::StartPendingSet() {
    // Deactivation stops the routine without telling us; a stale id is harmless to stop.
    if (pendingProgress != 0) {
        StopRoutine(pendingProgress);
    }
    pendingProgress = StartRoutine(SetProgressAtEndOfFrame());
}

Engine::Routine ProgressBar::SetProgressAtEndOfFrame() {
    co_await Engine::WaitForEndOfFrame();
    pendingProgress = 0;
    if (pendingValue) {
        ApplyWidth(GetBarWidth(*pendingValue));
        pendingValue.reset();
    }
}

void ProgressBar::SetProgressAnimated(float fromProgress, float toProgress, float animDuration,
                                      float startDelay) {
    if (!bar) {
        return;
    }
    // A pending end-of-frame set would otherwise overwrite the animation's first frames.
    CancelPendingProgress();
    UIAnimation::DestroyAllAnimations(bar->GetGameObject());
    UIAnimation* grow = UIAnimation::GetUIAnimation(bar->GetGameObject(), UIAnimation::Type::Width);
    grow->useCurrentFrom = false;
    grow->fromValue = GetBarWidth(fromProgress);
    grow->toValue = GetBarWidth(toProgress);
    grow->duration = animDuration;
    grow->startDelay = startDelay;
    grow->destroyOnFinish = true;
    // The start delay must not show the width of an earlier value.
    ApplyWidth(grow->fromValue);
    grow->Play();
}

void ProgressBar::ApplyWidth(float width) {
    if (bar) {
        bar->sizeDelta.x = width;
    }
}

void ProgressBar::CancelPendingProgress() {
    pendingValue.reset();
    if (pendingProgress != 0) {
        StopRoutine(pendingProgress);
        pendingProgress = 0;
    }
}

}  // namespace Tavik
