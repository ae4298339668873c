// A clock that only moves forward at the pace of real time: the player cannot set it, and it keeps
// running while the app is in the background and, on Linux, while the system is suspended
// (CLOCK_BOOTTIME). Elsewhere it is std::chrono::steady_clock, which may stop during a suspend:
// countdowns measure their remainder on it and re-check against network time on resume.
#pragma once

#include <atomic>
#include <chrono>

namespace Engine {

// Time since an arbitrary origin (the machine's boot, or the start of a headless run); only
// differences between two readings of the same clock mean anything.
using SteadyDuration = std::chrono::nanoseconds;

class SteadyClock {
  public:
    virtual ~SteadyClock() = default;
    // Never smaller than an earlier reading.
    virtual SteadyDuration Now() const = 0;
};

// The machine's monotonic clock, counting suspend where the system offers that.
class RealSteadyClock : public SteadyClock {
  public:
    SteadyDuration Now() const override;
};

// Moves only when told, from 0: headless runs advance it with frames and with time that passes
// while the app sleeps, so scripted runs repeat exactly.
class ManualSteadyClock : public SteadyClock {
  public:
    SteadyDuration Now() const override { return SteadyDuration(ticks.load()); }
    // Negative steps are ignored: the clock never goes back.
    void Advance(SteadyDuration by) {
        if (by.count() > 0) {
            ticks.fetch_add(by.count());
        }
    }

  private:
    std::atomic<SteadyDuration::rep> ticks{0};
};

}  // namespace Engine
