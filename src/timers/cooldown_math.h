// The arithmetic of a cooldown judged against network time: a start and a "now" from the same
// source, each a date (YYYYMMDD) and a time of day, and the cooldown's length.
#pragma once

#include <chrono>

struct CooldownJudgement {
    enum class Outcome {
        // Time is left; `remaining` says how much (at most the length).
        Running,
        // The length has passed, or the source's date is later than the start's.
        Over,
        // The start's date is later than the source's: nothing can be decided.
        DateAhead,
    };
    Outcome outcome = Outcome::Running;
    std::chrono::seconds remaining{0};
};

// Dates are YYYYMMDD numbers; times are seconds since midnight. On the start's date the time left
// is length − (now − start); a "now" before the start (the source's clock stepped back) counts as
// no time elapsed, so the remainder never exceeds the length.
CooldownJudgement JudgeCooldown(int startDate, int startSecond, int nowDate, int nowSecond,
                                std::chrono::seconds length);

// The fraction of the cooldown left, 0 to 1; 0 when nothing is left or the length is not positive.
float FillFraction(std::chrono::nanoseconds remaining, std::chrono::nanoseconds length);
