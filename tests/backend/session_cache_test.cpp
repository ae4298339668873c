// The in-memory session cache: exact expiry and a bounded size.
#include <gtest/gtest.h>

#include "backend/session_cache.h"

namespace Backend {
namespace {

TEST(SessionCache, ARememberedSessionHoldsUntilItsExpiryExactly) {
    SessionCache cache(10);
    cache.Remember("hash", {"A", 1000});
    EXPECT_EQ(cache.Find("hash", 999), "A");
    EXPECT_EQ(cache.Find("hash", 1000), std::nullopt);
    // Once expired it is forgotten, even for an earlier time asked later.
    EXPECT_EQ(cache.Find("hash", 999), std::nullopt);
    EXPECT_EQ(cache.Find("other", 0), std::nullopt);
}

TEST(SessionCache, ItNeverHoldsMoreThanItsCapacity) {
    constexpr size_t kCapacity = 4;
    SessionCache cache(kCapacity);
    for (size_t i = 0; i < 3 * kCapacity; ++i) {
        cache.Remember("hash-" + std::to_string(i), {"A" + std::to_string(i), 1000});
        EXPECT_LE(cache.Size(), kCapacity);
        // The newest is always there, and answers its own account.
        EXPECT_EQ(cache.Find("hash-" + std::to_string(i), 0), "A" + std::to_string(i));
    }
    // Remembering a session it holds again does not clear the others.
    size_t before = cache.Size();
    cache.Remember("hash-" + std::to_string(3 * kCapacity - 1), {"A", 1000});
    EXPECT_EQ(cache.Size(), before);
}

}  // namespace
}  // namespace Backend
