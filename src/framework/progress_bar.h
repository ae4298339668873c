// A horizontal progress bar: a fill element inside a track, grown by its width from a minimum
// width just above 0 % to the track's full width at 100 %. At 0 % there is no fill at all: a dot
// would claim progress the bar does not have.
//
// The scene provides: `barFillArea` (the full track) and `bar` (the fill, a child of the track
// anchored at its left edge so a wider size delta grows it rightwards), and optionally `minSize`.
#pragma once

#include <optional>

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
    // Canvas units: the fill's width as progress leaves 0 % (a pill keeps its round ends).
    float minSize = 60;

    // Progress is a fraction 0 … 1 in all three operations.
    // Sets the fill at the end of this frame, once layout has sized the track; a later call in
    // the same frame wins. While the bar is inactive (or disabled) the value is kept and set at
    // the end of the frame in which the bar becomes enabled: an inactive track may not be laid
    // out yet, so its width cannot be trusted. A set cut off by deactivation is kept the same way.
    void SetProgress(float progress);
    // Grows or shrinks the fill from one progress to another over `animDuration` seconds after
    // `startDelay` seconds, replacing any animation or pending SetProgress on the fill; the
    // fill shows `fromProgress` at once.
    void SetProgressAnimated(float fromProgress, float toProgress, float animDuration,
                             float startDelay);
    // 0 at 0 % (and below), else minSize + (track width − minSize) × progress.
    float GetBarWidth(float progress) const;

  protected:
    // Starts the end-of-frame set of a value kept while the bar was inactive.
    void OnEnable() override;

  private:
    Engine::Routine SetProgressAtEndOfFrame();
    void StartPendingSet();
    void ApplyWidth(float width);
    void CancelPendingProgress();

    // The value waiting for its end-of-frame set, and the routine that will set it (0: none).
    std::optional<float> pendingValue;
    Engine::RoutineId pendingProgress = 0;
};

}  // namespace Tavik
