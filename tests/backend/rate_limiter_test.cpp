// The per-account token buckets: the rate and burst, and a clock that steps backwards.
#include <gtest/gtest.h>

#include "backend/rate_limiter.h"

namespace Backend {
namespace {

TEST(RateLimiter, ABucketAllowsItsBurstThenRefillsAtTheRate) {
    RateLimiter limiter(60);
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(limiter.Allow("a", 1000, nullptr)) << i;
    }
    int retryAfter = 0;
    EXPECT_FALSE(limiter.Allow("a", 1000, &retryAfter));
    EXPECT_EQ(retryAfter, 1);
    EXPECT_TRUE(limiter.Allow("b", 1000, nullptr));
    EXPECT_TRUE(limiter.Allow("a", 1001, nullptr));
    EXPECT_FALSE(limiter.Allow("a", 1001, nullptr));
}

TEST(RateLimiter, AClockSteppingBackNeitherRefillsNorFreezesABucket) {
    RateLimiter limiter(60);
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(limiter.Allow("a", 1000, nullptr));
    }
    // An hour back: no request comes for free...
    int retryAfter = 0;
    EXPECT_FALSE(limiter.Allow("a", -2600, &retryAfter));
    EXPECT_EQ(retryAfter, 1);
    // ...and the bucket refills from the new time on, not from the old one.
    EXPECT_TRUE(limiter.Allow("a", -2599, nullptr));
    EXPECT_FALSE(limiter.Allow("a", -2599, nullptr));
    EXPECT_TRUE(limiter.Allow("a", -2598, nullptr));
}

TEST(RateLimiter, NoLimitAllowsEverything) {
    RateLimiter limiter(0);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(limiter.Allow("a", 0, nullptr));
    }
}

}  // namespace
}  // namespace Backend
