// The text forms the timers read and show: times of day "HH:MM:SS", countdowns, and the date
// numbers of the two time sources.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// "HH:MM:SS", two digits each, 00:00:00 to 23:59:59 → seconds since midnight; none otherwise.
std::optional<int> ParseTimeOfDay(std::string_view text);
// Seconds since midnight (taken modulo a day) → "HH:MM:SS".
std::string FormatTimeOfDay(int secondsSinceMidnight);

// A countdown label: "{0:D2}:{1:D2}:{2:D2}" of hours, minutes, seconds; with `allowDays` and at
// least one whole day left, of days, hours, minutes instead. The remainder is rounded up to the
// second (1 ms left shows 00:00:01); negative remainders show 00:00:00.
std::string FormatCountdown(std::chrono::milliseconds remaining, bool allowDays);
// A duration as a log shows it: "hh:mm:ss", with "d." in front from one day on; never negative.
std::string DurationText(std::chrono::seconds duration);

// How a source writes its date number: the maker's YYYY-MM-DD gives YYYYMMDD (20230514), the
// world-time source's MM/DD/YYYY gives MMDDYYYY without leading zero (5142023).
enum class DateNumberForm { YearMonthDay, MonthDayYear };

// Splits `date` at `separator`, joins the first three pieces and reads them as a decimal number:
// none when there are fewer than three pieces or the joined text is not a number that fits.
std::optional<int> DateNumberFromText(std::string_view date, char separator);

// A date number in `form` as YYYYMMDD, so that later dates give larger numbers across years;
// none unless it names a real calendar date of the years 1–9999.
std::optional<int> OrderedDateNumber(int number, DateNumberForm form);
