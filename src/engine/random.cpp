// xoshiro256** seeded through splitmix64.
#include "engine/random.h"

namespace Engine {
namespace {

// Produces a repeatable stream of 64-bit numbers from one seed and derives bounded ints and
// doubles from it. Seed fills the four state words through SplitMix, and NextUInt64 advances them
// for both derived draws. Range may consume more than one number, so changing its calls shifts
// everything drawn later.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void RandomSource::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (uint64_t& s : state) {
        s = SplitMix(x);
    }
}

uint64_t RandomSource::NextUInt64() {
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

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened before subtracting, since the span from INT_MIN to INT_MAX, 4294967295, does not fit
    // an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // The limit is a multiple of span: for a span of 10 the six highest 64-bit values are drawn
    // again, leaving each remainder equally frequent.
    uint64_t draw;
    do {
        draw = NextUInt64();
    } while (draw >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(draw % span));
}

double RandomSource::NextDouble() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53
    // and never rounds up to 1.
    return static_cast<double>(NextUInt64() >> 11) * 0x1.0p-53;
}

}  // namespace Engine
