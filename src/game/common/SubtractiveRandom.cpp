/*
 * Generates a repeatable pseudo-random sequence from a seed by the subtractive method. The
 * constructor fills and mixes a table of 55 entries. NextRaw then walks two indexes through it,
 * and Sample and Next scale its result.
 */
#include "game/common/SubtractiveRandom.h"

#include <limits>

namespace zephurra {
namespace {

constexpr std::int32_t kBig = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kSeed = 161803398;

// The seeding steps may leave the 32-bit range; they wrap, as two's complement arithmetic does.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

SubtractiveRandom::SubtractiveRandom(std::int32_t seed) {
    // The lowest int32 has no positive counterpart, so kBig stands in. A seed and its negative
    // give the same sequence.
    const std::int32_t subtraction =
        seed == std::numeric_limits<std::int32_t>::min() ? kBig : (seed < 0 ? -seed : seed);
    std::int32_t mj = kSeed - subtraction;
    seedArray_[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so i = 1, 2, 3 gives 21, 42, 8 and each slot from 1 to 54 is
        // filled once.
        const int ii = (21 * i) % 55;
        seedArray_[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0)
            mk = WrapSub(mk, -kBig);
        mj = seedArray_[ii];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            seedArray_[i] = WrapSub(seedArray_[i], seedArray_[1 + (i + 30) % 55]);
            if (seedArray_[i] < 0)
                seedArray_[i] = WrapSub(seedArray_[i], -kBig);
        }
    }
}

std::int32_t SubtractiveRandom::NextRaw() {
    int next = inext_ + 1;
    int nextp = inextp_ + 1;
    // Indexes wrap from 55 to 1; element 0 is not used.
    if (next >= 56)
        next = 1;
    if (nextp >= 56)
        nextp = 1;
    std::int32_t value = WrapSub(seedArray_[next], seedArray_[nextp]);
    // Keeps the result below kBig, and so Sample below 1.
    if (value == kBig)
        --value;
    if (value < 0)
        value = WrapSub(value, -kBig);
    seedArray_[next] = value;
    inext_ = next;
    inextp_ = nextp;
    return value;
}

double SubtractiveRandom::Sample() {
    return NextRaw() * (1.0 / kBig);
}

std::int32_t SubtractiveRandom::Next(std::int32_t maxValue) {
    // Returns without drawing, so the sequence does not advance.
    if (maxValue <= 0)
        return 0;
    // Truncates: a sample of 0.75 with maxValue 10 gives 7.
    return static_cast<std::int32_t>(Sample() * maxValue);
}

}  // namespace zephurra
