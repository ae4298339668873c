// The real steady clock.
#include "engine/steady_clock.h"

#if defined(__linux__)
#include <time.h>
#endif

namespace Engine {

SteadyDuration RealSteadyClock::Now() const {
#if defined(CLOCK_BOOTTIME)
    // CLOCK_MONOTONIC (and std::chrono::steady_clock on Linux) stops while the system is
    // suspended; a countdown must count that time too.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }
#endif
    return std::chrono::duration_cast<SteadyDuration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace Engine
