/*
 * Generates repeatable random numbers from four 32-bit words of state. InitState fills the words
 * from a seed, NextUInt advances them by one step, and the ranges, floats and points are all
 * derived from NextUInt. Changing how many draws a method makes therefore shifts every later
 * result for the same seed.
 */
#include "engine/core/RandomStream.h"

namespace engine {
namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// 2^24 - 1: value() maps the top 24 bits onto [0, 1] with both ends reachable, and every
// step is exact in a float.
constexpr float kUnitScale = 1.0f / 16777215.0f;
}  // namespace

void RandomStream::InitState(std::uint32_t seed) {
    std::uint64_t x = seed;
    // x advances with each call, so b differs from a and the two 64-bit results fill all four
    // words.
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state_.s[0] = static_cast<std::uint32_t>(a);
    state_.s[1] = static_cast<std::uint32_t>(a >> 32);
    state_.s[2] = static_cast<std::uint32_t>(b);
    state_.s[3] = static_cast<std::uint32_t>(b >> 32);
    if ((state_.s[0] | state_.s[1] | state_.s[2] | state_.s[3]) == 0)
        state_.s[0] = 1;  // the one state xorshift never leaves
}

std::uint32_t RandomStream::NextUInt() {
    // Takes the oldest word before the shift below overwrites it; the new word goes in last and is
    // also the result.
    std::uint32_t t = state_.s[0] ^ (state_.s[0] << 11);
    state_.s[0] = state_.s[1];
    state_.s[1] = state_.s[2];
    state_.s[2] = state_.s[3];
    state_.s[3] = state_.s[3] ^ (state_.s[3] >> 19) ^ t ^ (t >> 8);
    return state_.s[3];
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Widened to 64 bits because the difference can overflow an int; the largest span, 4294967295,
    // still fits in 32 bits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Multiply-shift with rejection of the few low products that would bias the result.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // This equals 2^32 mod span, computed only when low < span since it is always smaller than
        // span. For a span of 6 it is 4, so products whose low half is 0 to 3 are redrawn.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(product >> 32));
}

float RandomStream::value() {
    return static_cast<float>(NextUInt() >> 8) * kUnitScale;
}

float RandomStream::Range(float min, float maxInclusive) {
    return min + (maxInclusive - min) * value();
}

Vector2 RandomStream::insideUnitCircle() {
    // Draws from the enclosing square until a point lands in the circle, which keeps the density
    // even. About 79% of tries succeed, so the number of values consumed varies.
    while (true) {
        const float x = value() * 2.0f - 1.0f;
        const float y = value() * 2.0f - 1.0f;
        if (x * x + y * y <= 1.0f)
            return {x, y};
    }
}

Vector3 RandomStream::insideUnitSphere() {
    while (true) {
        const float x = value() * 2.0f - 1.0f;
        const float y = value() * 2.0f - 1.0f;
        const float z = value() * 2.0f - 1.0f;
        if (x * x + y * y + z * z <= 1.0f)
            return {x, y, z};
    }
}

}  // namespace engine
