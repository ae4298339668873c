// The device's time zone as a service: how far the device's local time is from UTC at an instant.
// Headless runs use UTC; a player's window uses the system's zone (app/ wires the zone database).
#pragma once

#include <chrono>
#include <string>

namespace Engine {

class DeviceZone {
  public:
    virtual ~DeviceZone() = default;
    // Local time minus UTC at `instant` (daylight saving included): +01:00 is 3600 s. Seconds
    // since the epoch, so every year of the calendar fits.
    virtual std::chrono::seconds OffsetAt(std::chrono::sys_seconds instant) const = 0;
    // The zone's name, for logs ("UTC", "Europe/Berlin").
    virtual std::string Name() const = 0;
};

class UtcDeviceZone : public DeviceZone {
  public:
    std::chrono::seconds OffsetAt(std::chrono::sys_seconds) const override {
        return std::chrono::seconds{0};
    }
    std::string Name() const override { return "UTC"; }
};

}  // namespace Engine
