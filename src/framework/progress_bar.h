// A horizontal progress bar: a fill element inside a track, grown by its width from a minimum
// width at 0 % to the track's full width at 100 %.
//
// The scene provides: `barFillArea` (the full track) and `bar` (the fill, a child of the track
// anchored at its left edge so a wider size delta grows it rightwards), and optionally `minSize`.
#pragma once

#include "engine/component.h"
#include "engine/routine.h"

namespace Engine {
class RectTransform;
}

namespace Tavik {

class ProgressBar : public Engine::Component {
  public:
    // The full track; its rectangle's width is the fill's width at 100 %.
    Engine::RectTransform* barFillArea = nullptr;
    // The fill, sized through its size delta x.
    Engine::RectTransform* bar = nullptr;
    // Canvas units: the fill's width at 0 %.
    float minSize = 60;

    // Progress is a fraction 0 … 1 in all three operations.
    // Sets the fill at the end of this frame, once layout has sized the track; a later call in
    // the same frame wins. While the bar's object is inactive it is set at once.
    void SetProgress(float progress);
    // Grows or shrinks the fill from one progress to another over `animDuration` seconds after
    // `startDelay` seconds, replacing any animation or pending SetProgress on the fill.
    void SetProgressAnimated(float fromProgress, float toProgress, float animDuration,
                             float startDelay);
    // minSize + (track width − minSize) × progress.
    float GetBarWidth(float progress) const;

  private:
    Engine::Routine SetProgressAtEndOfFrame(float progress);
    void ApplyWidth(float width);
    void CancelPendingProgress();

    Engine::RoutineId pendingProgress = 0;
};

}  // namespace Tavik
