// A seedable random source (xoshiro256**), so a seed repeats a run exactly on every platform.
#pragma once

#include <cstdint>

namespace Engine {

class RandomSource {
  public:
    explicit RandomSource(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextUInt64();
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [0, 1).
    double NextDouble();

  private:
    uint64_t state[4];
};

}  // namespace Engine
