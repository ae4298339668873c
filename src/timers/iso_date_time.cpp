// A strict hand-written reader: answers come from outside, and a lenient one would let a garbled
// text through as some other time.
#include "timers/iso_date_time.h"

#include <cstdio>
#include <cstdlib>

#include "engine/device_zone.h"

namespace {

using namespace std::chrono;

// Reads exactly `count` digits at `at`; none when any is not a digit or the text ends.
std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
    // Checked before the loop, so callers may ask for positions past the end of a short text and
    // get none.
    if (at + count > text.size()) {
        return std::nullopt;
    }
    // Callers ask for at most 6 digits, so the value cannot overflow an int.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool CharAt(std::string_view text, size_t at, char wanted) {
    return at < text.size() && text[at] == wanted;
}

}  // namespace

std::optional<TimeInstant> ParseOffsetDateTime(std::string_view text) {
    // Each field sits at a fixed column, with the separators at 4, 7, 10, 13 and 16 checked
    // afterwards. "2026-12-25T11:00:00" fills columns 0 to 18.
    auto year = Digits(text, 0, 4);
    auto month = Digits(text, 5, 2);
    auto day = Digits(text, 8, 2);
    auto hour = Digits(text, 11, 2);
    auto minute = Digits(text, 14, 2);
    auto second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !CharAt(text, 4, '-') ||
        !CharAt(text, 7, '-') || !CharAt(text, 10, 'T') || !CharAt(text, 13, ':') ||
        !CharAt(text, 16, ':')) {
        return std::nullopt;
    }
    year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                        std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses days such as 30 February. Year 0 needs its own test because chrono accepts it.
    if (*year < 1 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    size_t at = 19;
    microseconds fraction{0};
    if (CharAt(text, at, '.')) {
        size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        size_t count = at - start;
        // A bare "." with no digits is refused, as are more than 9 digits.
        if (count == 0 || count > 9) {
            return std::nullopt;
        }
        // Digits past the microsecond are dropped; Digits reads at most 6 of them.
        size_t kept = count < 6 ? count : 6;
        // The loop above has already found these digits, so the result is never empty here. For
        // ".5" the value 5 is multiplied by 10 five times, giving 500000 microseconds.
        long long value = *Digits(text, start, kept);
        for (size_t i = kept; i < 6; ++i) {
            value *= 10;
        }
        fraction = microseconds(value);
    }
    seconds offset{0};
    if (CharAt(text, at, 'Z')) {
        ++at;
    } else if (CharAt(text, at, '+') || CharAt(text, at, '-')) {
        // The sign is at `at`, the hours at +1, the colon at +3 and the minutes at +4: six
        // characters, which `at` then skips.
        auto offsetHours = Digits(text, at + 1, 2);
        auto offsetMinutes = Digits(text, at + 4, 2);
        if (!offsetHours || !offsetMinutes || !CharAt(text, at + 3, ':') || *offsetHours > 23 ||
            *offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = hours(*offsetHours) + minutes(*offsetMinutes);
        if (text[at] == '-') {
            offset = -offset;
        }
        at += 6;
    } else {
        return std::nullopt;
    }
    // Text left over after the offset makes the whole input invalid.
    if (at != text.size()) {
        return std::nullopt;
    }
    TimeInstant local =
        sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) + fraction;
    // Local time is ahead of UTC by the offset, so 11:00 at +01:00 becomes 10:00 UTC.
    return local - offset;
}

std::string FormatOffsetDateTime(TimeInstant instant, std::chrono::seconds offset) {
    // floor rounds towards the past also before 1970, where a plain cast would round half a second
    // before the epoch up to it.
    sys_seconds local = floor<seconds>(instant) + offset;
    sys_days day = floor<days>(local);
    year_month_day date{day};
    hh_mm_ss<seconds> time{local - day};
    // The sign is printed on its own, so the parts come from the absolute value: -19800 s gives
    // 330 minutes, written as -05:30.
    long long offsetMinutes = std::llabs(offset.count()) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%c%02lld:%02lld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), offset.count() < 0 ? '-' : '+',
                  offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

std::string TargetDateText(TimeInstant instant, const Engine::DeviceZone* zone) {
    // The offset is asked for the instant being written, not for the present, as the two can
    // differ across a daylight-saving change.
    return FormatOffsetDateTime(instant,
                                zone ? zone->OffsetAt(floor<seconds>(instant)) : seconds{0});
}
