// The generator's random numbers: xoshiro256** seeded through splitmix64, with its own range
// reduction, so a seed gives the same levels with every compiler and standard library.
#pragma once

#include <cstdint>

namespace LevelTools {

class RandomSource {
  public:
    explicit RandomSource(uint64_t seed) {
        for (uint64_t& word : state) {
            seed += 0x9E3779B97F4A7C15ull;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    uint64_t Next() {
        uint64_t result = RotateLeft(state[1] * 5, 7) * 9;
        uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = RotateLeft(state[3], 45);
        return result;
    }

    // Uniform in [0, bound); bound must be at least 1. Rejection keeps it unbiased.
    uint32_t Below(uint32_t bound) {
        uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        uint64_t value = Next();
        while (value >= limit) {
            value = Next();
        }
        return static_cast<uint32_t>(value % bound);
    }

    // Uniform in [low, high]; low must not exceed high.
    int32_t Between(int32_t low, int32_t high) {
        return low + static_cast<int32_t>(Below(static_cast<uint32_t>(high - low + 1)));
    }

    // True with probability percent / 100.
    bool Chance(uint32_t percent) { return Below(100) < percent; }

  private:
    static uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t state[4] = {};
};

}  // namespace LevelTools
