// ISO 8601 date-times with a UTC offset: what the world-time service answers, and the one form in
// which "TargetDate" is stored ("2026-12-25T11:00:00+01:00", local time with its offset).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device_clock.h"

namespace Engine {
class DeviceZone;
}

// An instant to the microsecond; unlike the nanosecond system clock (years 1678–2262) it holds
// every year 1–9999.
using TimeInstant = std::chrono::sys_time<std::chrono::microseconds>;

// The device clock's reading as a TimeInstant.
inline TimeInstant ToInstant(Engine::WallTime time) {
    return std::chrono::floor<std::chrono::microseconds>(time);
}

// "YYYY-MM-DDTHH:MM:SS", then 0 to 9 fraction digits after a "." (kept to the microsecond), then
// "Z" or "±HH:MM". Years 0001–9999, real calendar dates and times of day; anything else (no
// offset, spaces, a leap second) is none.
std::optional<TimeInstant> ParseOffsetDateTime(std::string_view text);

// `instant` as local time `offset` from UTC, in whole seconds: "2026-12-25T11:00:00+01:00".
std::string FormatOffsetDateTime(TimeInstant instant, std::chrono::seconds offset);

// "TargetDate" as written by the day window and the satoshi controller: the instant in the
// device's local time with its offset (UTC without a zone). Read back with ParseOffsetDateTime
// and compared by value.
std::string TargetDateText(TimeInstant instant, const Engine::DeviceZone* zone);
