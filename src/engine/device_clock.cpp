// The system clock and ISO 8601 parsing of instants.
#include "engine/device_clock.h"

#include <cstdio>
#include <ctime>
#include <regex>

namespace Engine {

WallTime SystemDeviceClock::Now() const {
    return std::chrono::system_clock::now();
}

std::optional<WallTime> ParseIso8601(const std::string& text) {
    static const std::regex pattern(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(\.(\d{1,9}))?(Z|([+-])(\d{2}):?(\d{2}))?$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) {
        return std::nullopt;
    }
    using namespace std::chrono;
    int year = std::stoi(m[1]);
    if (year < kEarliestYear || year > kLatestYear) {
        return std::nullopt;
    }
    unsigned month = static_cast<unsigned>(std::stoi(m[2]));
    unsigned day = static_cast<unsigned>(std::stoi(m[3]));
    int hour = std::stoi(m[4]);
    int minute = std::stoi(m[5]);
    int second = std::stoi(m[6]);
    year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // The pattern checks only digit counts; ok() refuses dates such as 30 February. Second 60 is
    // let through for leap seconds and rolls over, so 23:59:60 becomes 00:00:00 of the next day.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    sys_time<microseconds> t = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    if (m[8].matched) {
        std::string fraction = m[8].str();
        // Pads or cuts to six digits so the number reads as microseconds: "5" becomes "500000",
        // and "123456789" becomes "123456".
        fraction.resize(6, '0');
        t += microseconds(std::stol(fraction.substr(0, 6)));
    }
    if (m[10].matched) {
        int offset = std::stoi(m[11]) * 60 + std::stoi(m[12]);
        // Local time minus the offset is UTC: 12:00 at +02:00 loses 120 minutes and gives 10:00,
        // while a "-" zone adds them. With "Z" or no zone, group 10 is unmatched and the time
        // stands as UTC.
        t -= minutes(m[10] == "+" ? offset : -offset);
    }
    return time_point_cast<system_clock::duration>(t);
}

// The text resolves whole seconds only, so calls close together can return the same name.
std::string UtcTimestamp(WallTime time) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

}  // namespace Engine
