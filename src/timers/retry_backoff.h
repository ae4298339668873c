// The wait before retrying a failed time check: 5 s, doubling up to 60 s, back to 5 s after a
// success.
#pragma once

class RetryBackoff {
  public:
    static constexpr double kFirstSeconds = 5;
    static constexpr double kLongestSeconds = 60;

    // The wait before the next retry; each call doubles the following one, up to the longest.
    double NextDelaySeconds();
    // A check succeeded: the next failure waits the first delay again.
    void Reset() { next = kFirstSeconds; }

  private:
    double next = kFirstSeconds;
};
