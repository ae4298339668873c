// The world-time answers of the backend: the world-time service's record (GET /api/ip), the one
// line the time manager reads (GET /timemanager.php), and the server day.
#pragma once

#include <chrono>
#include <string>

#include <date/tz.h>
#include <nlohmann/json.hpp>

namespace Backend {

// The /api/ip record for `now` in `zone`: every field of the world-time service, `datetime` and
// `utc_datetime` with 6 fraction digits and ±HH:MM, `dst_from`/`dst_until` null outside DST.
nlohmann::json WorldTimeRecord(const date::time_zone& zone,
                               std::chrono::system_clock::time_point now,
                               const std::string& clientIp);

// "YYYY-MM-DD/HH:MM:SS", the local time of `now` in `zone` (no line break).
std::string TimeManagerLine(const date::time_zone& zone, std::chrono::system_clock::time_point now);

// The date of `now` in `zone`, "YYYY-MM-DD": the day that "once a day" rules count in.
std::string ServerDay(const date::time_zone& zone, std::chrono::system_clock::time_point now);

}  // namespace Backend
