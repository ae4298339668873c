// Cooldown arithmetic in whole numbers, so a 24-hour remainder is as exact as a 1-second one.
#include "timers/cooldown_math.h"

#include <algorithm>

// A stored start and a current reading are turned into an outcome with the time left, and a
// remainder into a fraction for display. Different dates settle the outcome before the times are
// compared, so a start at 23:59:00 is over at 00:00:00 of the next date, whatever the length.
CooldownJudgement JudgeCooldown(int startDate, int startSecond, int nowDate, int nowSecond,
                                std::chrono::seconds length) {
    if (startDate < nowDate) {
        return {CooldownJudgement::Outcome::Over, std::chrono::seconds{0}};
    }
    if (startDate > nowDate) {
        return {CooldownJudgement::Outcome::DateAhead, std::chrono::seconds{0}};
    }
    // With a length of 60 s, a start at 100 and a now of 130 leave 30 s; a now of 90 leaves the
    // full 60 s.
    std::chrono::seconds elapsed{std::max(0, nowSecond - startSecond)};
    if (elapsed >= length) {
        return {CooldownJudgement::Outcome::Over, std::chrono::seconds{0}};
    }
    return {CooldownJudgement::Outcome::Running, length - elapsed};
}

float FillFraction(std::chrono::nanoseconds remaining, std::chrono::nanoseconds length) {
    if (remaining.count() <= 0 || length.count() <= 0) {
        return 0;
    }
    double fraction = static_cast<double>(remaining.count()) / static_cast<double>(length.count());
    return static_cast<float>(std::min(1.0, fraction));
}
