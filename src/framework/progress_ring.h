// A circular progress indicator: two half-ring images, each rotated from 180° (empty) to 0°
// (full); the first half fills the first 50 %, the second half the rest.
//
// The scene provides `firstHalf` and `secondHalf`, the transforms of the two half-ring images,
// masked so that a half at 180° shows nothing of its arc.
//
// Decision: the ring shows 0 when it first runs only if no progress was set before; a caller
// that fills the ring right after creating it keeps its value rather than seeing it wiped.
#pragma once

#include "engine/component.h"

namespace Engine {
class RectTransform;
}

namespace Tavik {

class ProgressRing : public Engine::Component {
  public:
    Engine::RectTransform* firstHalf = nullptr;
    Engine::RectTransform* secondHalf = nullptr;

    // `percent` is a fraction 0 … 1 (clamped). First half: 180 × (1 − clamp(2p)); second half:
    // 180 × (1 − clamp(2p − 1)), degrees of local rotation.
    void SetProgress(float percent);

  protected:
    // Shows 0, unless a progress was already set before the ring first ran.
    void Start() override;

  private:
    bool progressSet = false;
};

}  // namespace Tavik
