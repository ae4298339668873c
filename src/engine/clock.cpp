#include "engine/clock.h"

#include <cmath>

namespace Engine {

int64_t GameClock::SecondsToTicks(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    return std::llround(seconds * kTicksPerSecond);
}

void GameClock::Advance(int64_t ticks) {
    if (ticks < 0) {
        ticks = 0;
    }
    ++frameCount;
    unscaledDelta = ticks;
    unscaledTicksTotal += ticks;
    if (timeScale == 1.0f) {
        scaledDelta = ticks;
    } else {
        // Carry the fraction so a slowed clock does not lose time frame by frame.
        double exact = static_cast<double>(ticks) * timeScale + scaledRemainder;
        scaledDelta = static_cast<int64_t>(std::floor(exact));
        scaledRemainder = exact - static_cast<double>(scaledDelta);
    }
    scaledTicks += scaledDelta;
}

}  // namespace Engine
