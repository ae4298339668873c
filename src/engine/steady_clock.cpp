// The real steady clock.
#include "engine/steady_clock.h"

namespace Engine {

SteadyDuration RealSteadyClock::Now() const {
    return std::chrono::duration_cast<SteadyDuration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace Engine
