// The time left of a cooldown judged on network dates and times, its fill, and the retry delays.
#include <gtest/gtest.h>

#include "timers/cooldown_math.h"
#include "timers/retry_backoff.h"

namespace {

using Outcome = CooldownJudgement::Outcome;
using std::chrono::hours;
using std::chrono::seconds;

// Seconds since midnight, the unit in which the judgement takes times of day; At(10, 15, 0) is
// 36900.
constexpr int At(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}

TEST(JudgeCooldown, TimeLeftOnTheSameDayAndOverFromTheNextDate) {
    struct Case {
        const char* name;
        // Dates are in the ordered year-month-day form. Month-first numbers would compare wrongly
        // across a new year.
        int startDate, startSecond, nowDate, nowSecond;
        seconds length;
        Outcome outcome;
        seconds remaining;
    };
    // On one date the remainder is length minus time passed: from 23:30:00 to 23:59:59 is 1799 s,
    // and 7200 - 1799 leaves 5401. A later date ends the cooldown whatever its length, so half an
    // hour past midnight's edge is enough even for two hours. A clock that stepped back 15 minutes
    // would give 4500 s of 3600; the remainder is held at the full length. An earlier date gives
    // no verdict on time, hence DateAhead with 0 left.
    const Case cases[] = {
        {"half way", 20260310, At(10, 15, 0), 20260310, At(10, 45, 0), hours(1), Outcome::Running,
         seconds(1800)},
        {"one second before the end", 20260310, At(10, 15, 0), 20260310, At(11, 14, 59), hours(1),
         Outcome::Running, seconds(1)},
        {"exactly the end", 20260310, At(10, 15, 0), 20260310, At(11, 15, 0), hours(1),
         Outcome::Over, seconds(0)},
        {"before midnight", 20260310, At(23, 30, 0), 20260310, At(23, 59, 59), hours(2),
         Outcome::Running, seconds(5401)},
        {"after midnight", 20260310, At(23, 30, 0), 20260311, At(0, 0, 1), hours(2), Outcome::Over,
         seconds(0)},
        {"after midnight, a time of day before the start", 20260310, At(10, 0, 0), 20260311,
         At(9, 0, 0), hours(23), Outcome::Over, seconds(0)},
        {"across a year", 20261231, At(23, 0, 0), 20270101, At(0, 10, 0), hours(3), Outcome::Over,
         seconds(0)},
        {"15 December to 2 January", 20261215, At(12, 0, 0), 20270102, At(8, 0, 0), hours(1),
         Outcome::Over, seconds(0)},
        {"the source's clock stepped back", 20260310, At(10, 15, 0), 20260310, At(10, 0, 0),
         hours(1), Outcome::Running, seconds(3600)},
        {"the start's date ahead", 20260311, At(1, 0, 0), 20260310, At(23, 0, 0), hours(1),
         Outcome::DateAhead, seconds(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CooldownJudgement judged =
            JudgeCooldown(c.startDate, c.startSecond, c.nowDate, c.nowSecond, c.length);
        EXPECT_EQ(judged.outcome, c.outcome);
        EXPECT_EQ(judged.remaining, c.remaining);
    }
}

TEST(FillFraction, DerivedFromTheRemainderWithoutDriftOrDivisionByZero) {
    using std::chrono::nanoseconds;
    EXPECT_FLOAT_EQ(FillFraction(seconds(1800), hours(1)), 0.5f);
    EXPECT_FLOAT_EQ(FillFraction(hours(1), hours(1)), 1.0f);
    // More left than the whole length is held at 1, and anything at or below zero gives 0, so the
    // result can drive an image's fill directly.
    EXPECT_FLOAT_EQ(FillFraction(hours(2), hours(1)), 1.0f);
    EXPECT_EQ(FillFraction(seconds(0), hours(1)), 0.0f);
    EXPECT_EQ(FillFraction(seconds(-1), hours(1)), 0.0f);
    // A length of zero must give 0 and not the NaN of 0 / 0.
    EXPECT_EQ(FillFraction(seconds(0), seconds(0)), 0.0f);
    // One second left of a day is still visible, where a float decremented every frame is not.
    EXPECT_NEAR(FillFraction(seconds(1), hours(24)), 1.0 / 86400, 1e-9);
}

TEST(RetryBackoff, FiveSecondsDoublingToAMinuteAndBackAfterSuccess) {
    RetryBackoff backoff;
    // Each call returns the current delay and moves on to the next. Doubling 40 would give 80,
    // which is capped at 60 and stays there.
    const double expected[] = {5, 10, 20, 40, 60, 60, 60};
    for (double delay : expected) {
        EXPECT_EQ(backoff.NextDelaySeconds(), delay);
    }
    // After a reset the next delay is the first one again, and doubling starts over from there.
    backoff.Reset();
    EXPECT_EQ(backoff.NextDelaySeconds(), 5);
    EXPECT_EQ(backoff.NextDelaySeconds(), 10);
}

}  // namespace
