// Waits for the framework's tweens inside routines: until one tween, or the last of several, has
// stopped (finished, stopped or destroyed).
#pragma once

#include <utility>
#include <vector>

#include "engine/routine.h"
#include "engine/weak.h"
#include "framework/ui_animation.h"

namespace Tavik::Lintra {

// A tween still counts as running while its delayed start is waiting.
inline bool IsAnimationRunning(const Engine::Weak<UIAnimation>& animation) {
    UIAnimation* a = animation.Live();
    return a && !a->IsDestroyed() && (a->IsPlaying() || a->IsWaitingToStart());
}

// Resumes, checking once a frame, when none of `animations` runs any more.
inline Engine::WaitUntil WaitForAnimations(std::vector<UIAnimation*> animations) {
    std::vector<Engine::Weak<UIAnimation>> watched(animations.begin(), animations.end());
    return Engine::WaitUntil([watched = std::move(watched)] {
        for (const auto& animation : watched) {
            if (IsAnimationRunning(animation)) {
                return false;
            }
        }
        return true;
    });
}

// Resumes, checking once a frame, when `animation` no longer runs.
inline Engine::WaitUntil WaitForAnimation(UIAnimation* animation) {
    Engine::Weak<UIAnimation> watched(animation);
    return Engine::WaitUntil([watched] { return !IsAnimationRunning(watched); });
}

}  // namespace Tavik::Lintra
