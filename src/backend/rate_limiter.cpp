// The token buckets behind APIClientRequestRateLimitExceeded.
#include "backend/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace Backend {
namespace {

// Past this many buckets, the ones that have refilled (and so limit nothing) are dropped.
constexpr size_t kPruneAbove = 100000;

}  // namespace

RateLimiter::RateLimiter(int perMinute)
    : capacity(std::max(perMinute, 0)),
      perSecond(std::max(perMinute, 0) / 60.0),
      pruneAbove(kPruneAbove) {}

bool RateLimiter::Allow(const std::string& key, double nowSeconds, int* retryAfterSeconds) {
    if (capacity <= 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (buckets.size() > pruneAbove) {
        DropFullBuckets(nowSeconds);
        // Buckets still in use stay; scanning them again only after the map has doubled keeps a
        // request's cost flat however many there are.
        pruneAbove = std::max(kPruneAbove, 2 * buckets.size());
    }
    Bucket& bucket = buckets.try_emplace(key, Bucket{capacity, nowSeconds}).first->second;
    // A time before the bucket's last counts as its last: a clock that steps back refills
    // nothing, and the bucket goes on from the new time, so it never waits for the old one.
    double elapsed = std::max(0.0, nowSeconds - bucket.lastSeconds);
    bucket.tokens = std::min(capacity, bucket.tokens + elapsed * perSecond);
    bucket.lastSeconds = nowSeconds;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    if (retryAfterSeconds) {
        *retryAfterSeconds = static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond));
    }
    return false;
}

void RateLimiter::DropFullBuckets(double nowSeconds) {
    for (auto it = buckets.begin(); it != buckets.end();) {
        double elapsed = std::max(0.0, nowSeconds - it->second.lastSeconds);
        double refilled = it->second.tokens + elapsed * perSecond;
        it = refilled >= capacity ? buckets.erase(it) : std::next(it);
    }
}

}  // namespace Backend
