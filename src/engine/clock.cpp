// Tick arithmetic of the game clock.
#include "engine/clock.h"

#include <cmath>
#include <cstdint>

namespace Engine {

int64_t GameClock::SecondsToTicks(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    double ticks = seconds * kTicksPerSecond;
    // Beyond the range of the tick count a duration means "never".
    if (ticks >= 9.2e18) {
        return INT64_MAX;
    }
    return std::llround(ticks);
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
