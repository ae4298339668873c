// The system zone through Howard Hinnant's date library (g++ 12 has no std::chrono zones).
#include "app/tz_device_zone.h"

#include <date/tz.h>

#include <exception>

#include "engine/log.h"

namespace Orbelle {

TzDeviceZone::TzDeviceZone() {
    try {
        zone = date::current_zone();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The device's time zone is unknown, using UTC: ") +
                           e.what());
    }
}

std::chrono::seconds TzDeviceZone::OffsetAt(std::chrono::sys_seconds instant) const {
    if (!zone) {
        return std::chrono::seconds{0};
    }
    return zone->get_info(instant).offset;
}

std::string TzDeviceZone::Name() const {
    return zone ? std::string(zone->name()) : std::string("UTC");
}

}  // namespace Orbelle
