// The device's wall clock, a service so tests and scripts can set it.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace Engine {

using WallTime = std::chrono::system_clock::time_point;

class DeviceClock {
  public:
    virtual ~DeviceClock() = default;
    virtual WallTime Now() const = 0;
};

// The real clock of the machine.
class SystemDeviceClock : public DeviceClock {
  public:
    WallTime Now() const override;
};

// A clock that moves only when told: set it, or advance it (for example with game time). Safe to
// read from other threads (the embedded server reads the world clock from its own).
class ManualDeviceClock : public DeviceClock {
  public:
    explicit ManualDeviceClock(WallTime start) : ticks(start.time_since_epoch().count()) {}
    WallTime Now() const override { return WallTime(WallTime::duration(ticks.load())); }
    void Set(WallTime time) { ticks.store(time.time_since_epoch().count()); }
    void Advance(std::chrono::microseconds by) {
        ticks.fetch_add(std::chrono::duration_cast<WallTime::duration>(by).count());
    }

  private:
    std::atomic<WallTime::duration::rep> ticks;
};

// "2026-12-23T10:00:00Z" (also with fractions, an offset such as +02:00, or no zone = UTC).
// Years outside kEarliestYear..kLatestYear read as none: the clock's nanosecond count ends in
// 1677 and 2262, and later steps forward (up to years at a time) must not run past it.
constexpr int kEarliestYear = 1970;
constexpr int kLatestYear = 2199;
std::optional<WallTime> ParseIso8601(const std::string& text);
// UTC, compact and safe in file names: "20261223T100000Z".
std::string UtcTimestamp(WallTime time);

}  // namespace Engine
