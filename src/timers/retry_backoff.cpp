// The retry delays of failed time checks.
#include "timers/retry_backoff.h"

#include <algorithm>

double RetryBackoff::NextDelaySeconds() {
    double delay = next;
    next = std::min(next * 2, kLongestSeconds);
    return delay;
}
