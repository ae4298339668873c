// The game clock in integer ticks, so waits resume on the same frame however the frames add up.
#pragma once

#include <cstdint>

namespace Engine {

class GameClock {
  public:
    // Divisible by 60, 120, 144 and 1000: common frame lengths are whole tick counts.
    static constexpr int64_t kTicksPerSecond = 72'000'000;
    // One frame at 60 Hz.
    static constexpr int64_t kTicksPerFrame60 = kTicksPerSecond / 60;

    // Rounds to the nearest tick; negative durations count as 0.
    static int64_t SecondsToTicks(double seconds);
    static double TicksToSeconds(int64_t ticks) {
        return static_cast<double>(ticks) / kTicksPerSecond;
    }

    // Starts a new frame lasting `unscaledTicks` of real time; scaled time advances by that times
    // the time scale (a scale of 0 stops it).
    void Advance(int64_t unscaledTicks);

    // Scaled game time since start, in ticks: what WaitForSeconds counts.
    int64_t Ticks() const { return scaledTicks; }
    int64_t UnscaledTicks() const { return unscaledTicksTotal; }
    double Time() const { return TicksToSeconds(scaledTicks); }
    double UnscaledTime() const { return TicksToSeconds(unscaledTicksTotal); }
    // This frame's scaled and unscaled lengths in seconds.
    float DeltaTime() const { return static_cast<float>(TicksToSeconds(scaledDelta)); }
    float UnscaledDeltaTime() const { return static_cast<float>(TicksToSeconds(unscaledDelta)); }
    int64_t DeltaTicks() const { return scaledDelta; }
    // Frames started so far; 0 before the first frame.
    uint64_t FrameCount() const { return frameCount; }

    float TimeScale() const { return timeScale; }
    // Negative values are taken as 0.
    void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }

  private:
    int64_t scaledTicks = 0;
    int64_t unscaledTicksTotal = 0;
    int64_t scaledDelta = 0;
    int64_t unscaledDelta = 0;
    double scaledRemainder = 0;
    uint64_t frameCount = 0;
    float timeScale = 1;
};

}  // namespace Engine
