// Text forms of times, countdowns and date numbers.
#include "timers/clock_text.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Times, countdowns and dates are converted between text and numbers here. The parsers return
// nullopt for input they cannot read exactly, while the formatters wrap or clamp out-of-range
// values. A date takes two steps: DateNumberFromText joins the digits in the order the source
// wrote them, and OrderedDateNumber rearranges that number into YYYYMMDD and checks it against the
// calendar.
std::optional<int> TwoDigits(std::string_view text, size_t at) {
    if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
        text[at + 1] > '9') {
        return std::nullopt;
    }
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// The width of two is a minimum, so larger values keep all their digits: 100 hours print as
// 100:00:00.
std::string ThreeParts(long long a, long long b, long long c) {
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", a, b, c);
    return text;
}

}  // namespace

std::optional<int> ParseTimeOfDay(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return std::nullopt;
    }
    auto h = TwoDigits(text, 0);
    auto m = TwoDigits(text, 3);
    auto s = TwoDigits(text, 6);
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) {
        return std::nullopt;
    }
    return *h * 3600 + *m * 60 + *s;
}

std::string FormatTimeOfDay(int secondsSinceMidnight) {
    // The remainder of a negative number is negative in C++, hence the added day and the second
    // modulo: -1 becomes 86399, shown as 23:59:59.
    long long s = ((secondsSinceMidnight % 86400) + 86400) % 86400;
    return ThreeParts(s / 3600, s / 60 % 60, s % 60);
}

std::string FormatCountdown(std::chrono::milliseconds remaining, bool allowDays) {
    // Rounded up: the label reaches 00:00:00 only when nothing is left.
    long long totalSeconds = remaining.count() <= 0 ? 0 : (remaining.count() + 999) / 1000;
    // With 90061 s left, the day form gives 01:01:01 (1 day, 1 hour, 1 minute) and drops the last
    // second; the hour form gives 25:01:01.
    long long days = totalSeconds / 86400;
    if (allowDays && days >= 1) {
        return ThreeParts(days, totalSeconds / 3600 % 24, totalSeconds / 60 % 60);
    }
    return ThreeParts(totalSeconds / 3600, totalSeconds / 60 % 60, totalSeconds % 60);
}

std::string DurationText(std::chrono::seconds duration) {
    long long s = duration.count() < 0 ? 0 : duration.count();
    // Whole days are taken out of the hours here and put in front below: 90061 s gives 1.01:01:01.
    std::string text = ThreeParts(s / 3600 % 24, s / 60 % 60, s % 60);
    return s >= 86400 ? std::to_string(s / 86400) + "." + text : text;
}

std::optional<int> DateNumberFromText(std::string_view date, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // The loop stops at three pieces, so text after a third separator is ignored.
    while (pieces.size() < 3) {
        size_t end = date.find(separator, start);
        pieces.push_back(date.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        // After a trailing separator this equals the text's length, which substr accepts and
        // answers with an empty piece.
        start = end + 1;
    }
    if (pieces.size() < 3) {
        return std::nullopt;
    }
    std::string joined = std::string(pieces[0]) + std::string(pieces[1]) + std::string(pieces[2]);
    // Nine digits give at most 999999999, so the sum below cannot overflow an int.
    if (joined.empty() || joined.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : joined) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> OrderedDateNumber(int number, DateNumberForm form) {
    if (number <= 0) {
        return std::nullopt;
    }
    int year, month, day;
    if (form == DateNumberForm::YearMonthDay) {
        year = number / 10000;
        month = number / 100 % 100;
        day = number % 100;
    } else {
        // The month is whatever stands in front of the last six digits, so a missing leading zero
        // does no harm: 5142023 gives month 5, day 14, year 2023, returned as 20230514.
        month = number / 1000000;
        day = number / 10000 % 100;
        year = number % 10000;
    }
    std::chrono::year_month_day date{std::chrono::year(year),
                                     std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1 || year > 9999 || !date.ok()) {
        return std::nullopt;
    }
    return year * 10000 + month * 100 + day;
}
