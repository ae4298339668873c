// Per-account request limits: a token bucket per key, in this process's memory (several server
// processes each keep their own, so the effective limit is per process).
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Backend {

class RateLimiter {
  public:
    // `perMinute` requests a minute, with bursts of up to `perMinute`; 0 or less: no limit.
    explicit RateLimiter(int perMinute);

    // Takes one request for `key` at `nowSeconds` (a count of seconds; a clock that steps back
    // neither refills a bucket nor stalls it). False when the bucket is empty, with the whole
    // seconds until a request is allowed in `retryAfterSeconds`. Safe from any thread.
    bool Allow(const std::string& key, double nowSeconds, int* retryAfterSeconds);

  private:
    struct Bucket {
        double tokens = 0;
        double lastSeconds = 0;
    };
    void DropFullBuckets(double nowSeconds);

    double capacity;
    double perSecond;
    size_t pruneAbove;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};

}  // namespace Backend
