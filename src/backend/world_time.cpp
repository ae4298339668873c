// World-time records and lines, computed with the OS time-zone database.
#include "backend/world_time.h"

#include <date/iso_week.h>

#include <cstdio>
#include <cstdlib>

namespace Backend {
namespace {

using Micros = std::chrono::microseconds;

// "YYYY-MM-DDTHH:MM:SS.ffffff" of a count of microseconds since an epoch.
std::string DateTimeMicros(Micros sinceEpoch) {
    date::sys_time<Micros> instant{sinceEpoch};
    auto day = date::floor<date::days>(instant);
    date::year_month_day ymd{day};
    date::hh_mm_ss<Micros> time{instant - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%06lld",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()),
                  static_cast<long long>(time.subseconds().count()));
    return text;
}

// "+HH:MM" / "-HH:MM".
std::string OffsetText(std::chrono::seconds offset) {
    long long total = offset.count();
    char sign = total < 0 ? '-' : '+';
    total = std::llabs(total);
    char text[24];
    std::snprintf(text, sizeof text, "%c%02lld:%02lld", sign, total / 3600, total / 60 % 60);
    return text;
}

// An instant as "YYYY-MM-DDTHH:MM:SS+00:00", or null when the zone database marks no real
// instant (an open end).
nlohmann::json UtcSecondsOrNull(date::sys_seconds instant) {
    auto year = date::year_month_day{date::floor<date::days>(instant)}.year();
    if (year < date::year{1} || year > date::year{9999}) {
        return nullptr;
    }
    return date::format("%Y-%m-%dT%H:%M:%S+00:00", instant);
}

// How far DST moves the clock. The OS zone database only tells whether DST is in force (its
// `save` is a token 1 minute), so the shift is measured against the standard time around it.
std::chrono::seconds DstShift(const date::time_zone& zone, const date::sys_info& dst) {
    for (date::sys_seconds neighbour : {dst.end, dst.begin - std::chrono::seconds{1}}) {
        auto year = date::year_month_day{date::floor<date::days>(neighbour)}.year();
        if (year < date::year{1} || year > date::year{9999}) {
            continue;
        }
        date::sys_info standard = zone.get_info(neighbour);
        if (standard.save == std::chrono::minutes{0}) {
            return dst.offset - standard.offset;
        }
    }
    return std::chrono::hours{1};
}

date::local_time<Micros> LocalMicros(const date::time_zone& zone,
                                     std::chrono::system_clock::time_point now) {
    return zone.to_local(date::floor<Micros>(now));
}

}  // namespace

nlohmann::json WorldTimeRecord(const date::time_zone& zone,
                               std::chrono::system_clock::time_point now,
                               const std::string& clientIp) {
    auto utcMicros = date::floor<Micros>(now);
    date::sys_info info = zone.get_info(utcMicros);
    // The local calendar, counted on the sys clock so one set of helpers serves both.
    date::sys_time<Micros> local = utcMicros + info.offset;
    auto localDay = date::floor<date::days>(local);
    date::year_month_day ymd{localDay};
    auto dayOfYear = (localDay - date::sys_days{ymd.year() / date::January / 1}).count() + 1;
    bool inDst = info.save != std::chrono::minutes{0};
    std::string utcOffset = OffsetText(info.offset);
    std::chrono::seconds dstSeconds = inDst ? DstShift(zone, info) : std::chrono::seconds{0};

    nlohmann::json record;
    record["abbreviation"] = info.abbrev;
    record["client_ip"] = clientIp;
    record["datetime"] = DateTimeMicros(local.time_since_epoch()) + utcOffset;
    record["day_of_week"] = date::weekday{localDay}.c_encoding();
    record["day_of_year"] = dayOfYear;
    record["dst"] = inDst;
    record["dst_from"] = inDst ? UtcSecondsOrNull(info.begin) : nlohmann::json(nullptr);
    record["dst_offset"] = dstSeconds.count();
    record["dst_until"] = inDst ? UtcSecondsOrNull(info.end) : nlohmann::json(nullptr);
    record["raw_offset"] = (info.offset - dstSeconds).count();
    record["timezone"] = zone.name();
    record["unixtime"] = date::floor<std::chrono::seconds>(utcMicros).time_since_epoch().count();
    record["utc_datetime"] = DateTimeMicros(utcMicros.time_since_epoch()) + "+00:00";
    record["utc_offset"] = utcOffset;
    record["week_number"] =
        static_cast<unsigned>(iso_week::year_weeknum_weekday{localDay}.weeknum());
    return record;
}

std::string TimeManagerLine(const date::time_zone& zone,
                            std::chrono::system_clock::time_point now) {
    auto local = date::floor<std::chrono::seconds>(LocalMicros(zone, now));
    return date::format("%Y-%m-%d/%H:%M:%S", local);
}

std::string ServerDay(const date::time_zone& zone, std::chrono::system_clock::time_point now) {
    auto local = date::floor<date::days>(LocalMicros(zone, now));
    return date::format("%Y-%m-%d", local);
}

}  // namespace Backend
