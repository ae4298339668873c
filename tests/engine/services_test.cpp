// Small services: the seeded random source, the clock's tick arithmetic, text formatting, times.
#include <gtest/gtest.h>

#include <set>

#include "engine/clock.h"
#include "engine/device_clock.h"
#include "engine/format.h"
#include "engine/random.h"

namespace {

TEST(RandomSource, SameSeedSameSequenceAndRangeStaysInBounds) {
    Engine::RandomSource a(42), b(42), c(43);
    std::set<int> seen;
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        int x = a.Range(3, 9);
        // b is drawn once for every draw of a, which keeps the two sequences in step.
        EXPECT_EQ(x, b.Range(3, 9));
        // Once a difference is found, the short circuit stops drawing from c.
        differs = differs || x != c.Range(3, 9);
        ASSERT_GE(x, 3);
        ASSERT_LT(x, 9);
        seen.insert(x);
    }
    // The upper bound is exclusive, so the possible values are 3 to 8, six in all.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(differs);
    // An empty range returns its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(GameClock, SixtyFramesMakeExactlyOneSecondAndScaleCarriesFractions) {
    Engine::GameClock clock;
    for (int i = 0; i < 60; ++i) {
        clock.Advance(Engine::GameClock::kTicksPerFrame60);
    }
    EXPECT_EQ(clock.Ticks(), Engine::GameClock::kTicksPerSecond);
    clock.SetTimeScale(1.0f / 3.0f);
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1);
    }
    // Each step is worth a third of a tick. Rounding every step down would add nothing, so the
    // remainder has to carry over until the third step completes a whole tick. Unscaled time
    // counts all 3.
    EXPECT_EQ(clock.Ticks(), Engine::GameClock::kTicksPerSecond + 1);
    EXPECT_EQ(clock.UnscaledTicks(), Engine::GameClock::kTicksPerSecond + 3);
}

TEST(Format, NumberedPlaceholders) {
    EXPECT_EQ(Engine::Format("LEVEL {0}", 12), "LEVEL 12");
    EXPECT_EQ(Engine::Format("{1} / {0}", 10, 3), "3 / 10");
    // Doubled braces produce literal ones, and a placeholder without a matching argument stays as
    // written.
    EXPECT_EQ(Engine::Format("{{0}} {2}", 1), "{0} {2}");
}

TEST(DeviceClock, ParsesIsoInstantsWithZonesAndRejectsNonsense) {
    auto utc = Engine::ParseIso8601("2026-12-23T10:00:00Z");
    auto offset = Engine::ParseIso8601("2026-12-23T12:00:00+02:00");
    ASSERT_TRUE(utc && offset);
    EXPECT_EQ(*utc, *offset);
    EXPECT_EQ(Engine::UtcTimestamp(*utc), "20261223T100000Z");
    // Well formed, but February has no 30th day.
    EXPECT_FALSE(Engine::ParseIso8601("2026-02-30T00:00:00Z"));
    EXPECT_FALSE(Engine::ParseIso8601("yesterday"));
    // Past the years the clock's nanosecond count holds (with room for steps), not a wrap.
    for (const char* outside : {"1677-01-01T00:00:00Z", "1969-12-31T23:59:59Z",
                                "2200-01-01T00:00:00Z", "2263-01-01T00:00:00Z",
                                "9999-12-31T23:59:59Z"}) {
        // Accepted instants start at 1970 and end before 2200, although signed 64-bit nanoseconds
        // since 1970 would reach into 2262. The rejected 1969 and 2200 values sit directly outside
        // those limits.
        EXPECT_FALSE(Engine::ParseIso8601(outside)) << outside;
    }
    EXPECT_TRUE(Engine::ParseIso8601("2199-12-31T23:59:59Z"));
}

}  // namespace
