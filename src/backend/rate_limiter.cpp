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
    : capacity(std::max(perMinute, 0)), perSecond(std::max(perMinute, 0) / 60.0) {}

bool RateLimiter::Allow(const std::string& key, double nowSeconds, int* retryAfterSeconds) {
    if (capacity <= 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (buckets.size() > kPruneAbove) {
        DropFullBuckets(nowSeconds);
    }
    Bucket& bucket = buckets.try_emplace(key, Bucket{capacity, nowSeconds}).first->second;
    // A clock that steps back refills nothing rather than draining the bucket.
    double elapsed = std::max(0.0, nowSeconds - bucket.lastSeconds);
    bucket.tokens = std::min(capacity, bucket.tokens + elapsed * perSecond);
    bucket.lastSeconds = std::max(bucket.lastSeconds, nowSeconds);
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
        double refilled = it->second.tokens + (nowSeconds - it->second.lastSeconds) * perSecond;
        it = refilled >= capacity ? buckets.erase(it) : std::next(it);
    }
}

}  // namespace Backend
