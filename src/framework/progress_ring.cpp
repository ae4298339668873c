// The progress ring's rotation rule.
#include "framework/progress_ring.h"

#include <algorithm>

#include "engine/rect_transform.h"

namespace Tavik {

void ProgressRing::Start() {
    // A caller that set a value in the ring's first frame must not see it wiped.
    if (!progressSet) {
        SetProgress(0);
    }
}

void ProgressRing::SetProgress(float percent) {
    progressSet = true;
    float first = std::clamp(2 * percent, 0.0f, 1.0f);
    float second = std::clamp(2 * percent - 1, 0.0f, 1.0f);
    if (firstHalf) {
        firstHalf->localRotation = 180 * (1 - first);
    }
    if (secondHalf) {
        secondHalf->localRotation = 180 * (1 - second);
    }
}

}  // namespace Tavik
