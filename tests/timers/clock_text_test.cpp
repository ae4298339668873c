// The timers' text forms: date numbers of both sources and their date order, times of day and
// countdown labels.
#include <gtest/gtest.h>

#include "timers/clock_text.h"

namespace {

// Checks two steps in a row. First the pieces are joined into a plain number in the order they
// were written, then that number is rearranged to year, month, day, and refused if no such date
// exists.
TEST(DateNumber, BothSourcesTextsBecomeNumbersAndThenOrderedDates) {
    struct Case {
        const char* text;
        char separator;
        DateNumberForm form;
        std::optional<int> number;
        std::optional<int> ordered;
    };
    // "05/14/2023" joins to 05142023, and as a number it loses the leading zero: 5142023. Split
    // again as month 5, day 14, year 2023, it becomes 20230514. "02/30/2026" shows that joining
    // does not check the calendar: it has a number but no ordered date. "12345-67-890" is refused
    // although 1234567890 would fit a 32-bit int, so overflow is not the only thing that rules a
    // text out.
    const Case cases[] = {
        {"2023-05-14", '-', DateNumberForm::YearMonthDay, 20230514, 20230514},
        {"2024-01-01", '-', DateNumberForm::YearMonthDay, 20240101, 20240101},
        {"05/14/2023", '/', DateNumberForm::MonthDayYear, 5142023, 20230514},
        {"12/31/2026", '/', DateNumberForm::MonthDayYear, 12312026, 20261231},
        {"01/01/2027", '/', DateNumberForm::MonthDayYear, 1012027, 20270101},
        {"01/02/2027", '/', DateNumberForm::MonthDayYear, 1022027, 20270102},
        // The zero date of a world clock that never answered.
        {"01/01/0001", '/', DateNumberForm::MonthDayYear, 1010001, 10101},
        // Only the first three pieces are joined.
        {"2023-05-14-junk", '-', DateNumberForm::YearMonthDay, 20230514, 20230514},
        {"02/30/2026", '/', DateNumberForm::MonthDayYear, 2302026, std::nullopt},
        {"2026-13-01", '-', DateNumberForm::YearMonthDay, 20261301, std::nullopt},
        {"", '-', DateNumberForm::YearMonthDay, std::nullopt, std::nullopt},
        {"2023-05", '-', DateNumberForm::YearMonthDay, std::nullopt, std::nullopt},
        {"2023/05/14", '-', DateNumberForm::YearMonthDay, std::nullopt, std::nullopt},
        {"20x3-05-14", '-', DateNumberForm::YearMonthDay, std::nullopt, std::nullopt},
        {"12345-67-890", '-', DateNumberForm::YearMonthDay, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<int> number = DateNumberFromText(c.text, c.separator);
        EXPECT_EQ(number, c.number);
        // The second step runs only on a number; where the first step fails, the row must expect
        // nothing from both.
        EXPECT_EQ(number ? OrderedDateNumber(*number, c.form) : std::nullopt, c.ordered);
    }
}

TEST(DateNumber, OrderedNumbersFollowTheCalendarAcrossYearsWhereRawOnesDoNot) {
    // 15 December and 31 December 2026 against 2 January 2027, as the world clock writes them.
    int december15 = 12152026, december31 = 12312026, january2 = 1022027;
    // Raw month-first numbers compare by month first: 12152026 is greater than 1022027 although it
    // is the earlier day. Once ordered they are 20261215 and 20270102, which compare correctly.
    EXPECT_GT(december15, january2);
    auto form = DateNumberForm::MonthDayYear;
    EXPECT_LT(*OrderedDateNumber(december15, form), *OrderedDateNumber(january2, form));
    EXPECT_LT(*OrderedDateNumber(december31, form), *OrderedDateNumber(january2, form));
    // Zero and negative numbers are not dates. A caller has to check the result before using it,
    // as the other lines here may dereference only because their dates are real.
    EXPECT_FALSE(OrderedDateNumber(0, form));
    EXPECT_FALSE(OrderedDateNumber(-20260101, DateNumberForm::YearMonthDay));
}

// The form is strict: three two-digit parts within their ranges and nothing before or after.
// 10:15:00 gives 10 * 3600 + 15 * 60 = 36900. "Standby" must not read as a time, because the
// cooldown timers store that word while they wait for the network.
TEST(TimeOfDay, ReadsOnlyTwoDigitTimesOfADay) {
    struct Case {
        const char* text;
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {"00:00:00", 0},
        {"10:15:00", 36900},
        {"23:59:59", 86399},
        {"24:00:00", std::nullopt},
        {"12:60:00", std::nullopt},
        {"12:00:60", std::nullopt},
        {"1:00:00", std::nullopt},
        {"01:00", std::nullopt},
        {"", std::nullopt},
        {"Standby", std::nullopt},
        {"01:00:00 ", std::nullopt},
        {"-1:00:00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTimeOfDay(c.text), c.seconds);
        if (c.seconds) {
            // Each accepted text must come back unchanged from its seconds, so a stored start time
            // survives reading and writing.
            EXPECT_EQ(FormatTimeOfDay(*c.seconds), c.text);
        }
    }
}

TEST(Countdown, TwoDigitPartsWithADayFormAndNothingNegative) {
    using std::chrono::milliseconds;
    struct Case {
        long long ms;
        bool allowDays;
        const char* text;
    };
    // Parts of a second round up: 1799001 ms shows as 1800 s, and 1 ms still shows 00:00:01, so a
    // label reads zero only when nothing is left. Rounding comes before the choice of form:
    // 86399001 ms becomes 86400 s, a whole day, shown as 01:00:00 in days, hours and minutes.
    // 90061 s is 1 day, 1 hour, 1 minute and 1 second; without the day form it is 25 hours, 1
    // minute and 1 second.
    const Case cases[] = {
        {1800000, true, "00:30:00"},
        {3599999, true, "01:00:00"},
        {1799001, true, "00:30:00"},
        {1, true, "00:00:01"},
        {0, true, "00:00:00"},
        {-5000, true, "00:00:00"},
        {86399000, true, "23:59:59"},
        {86399001, true, "01:00:00"},
        // From one whole day: days, hours, minutes.
        {90061000, true, "01:01:01"},
        {90061000, false, "25:01:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(FormatCountdown(milliseconds(c.ms), c.allowDays), c.text);
    }
    EXPECT_EQ(DurationText(std::chrono::seconds(1800)), "00:30:00");
    // This form keeps the seconds and puts the days in front with a dot, so a day can't be
    // mistaken for an hour as in the label above.
    EXPECT_EQ(DurationText(std::chrono::seconds(90061)), "1.01:01:01");
    EXPECT_EQ(DurationText(std::chrono::seconds(-3)), "00:00:00");
}

}  // namespace
