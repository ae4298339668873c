// The device's zone from the operating system's time-zone database (the window's front end).
#pragma once

#include "engine/device_zone.h"

namespace date {
class time_zone;
}

namespace Orbelle {

class TzDeviceZone : public Engine::DeviceZone {
  public:
    // The system's current zone; UTC (with an error logged) when the database cannot tell it.
    TzDeviceZone();
    std::chrono::seconds OffsetAt(std::chrono::sys_seconds instant) const override;
    std::string Name() const override;

  private:
    const date::time_zone* zone = nullptr;
};

}  // namespace Orbelle
