#pragma once
// Knuth's subtractive generator with a 56-entry table, seeded the classic way. Written out here
// (not std::) so that every peer of a room draws the same numbers from the same seed.

#include <array>
#include <cstdint>

namespace zephurra {

class SubtractiveRandom {
  public:
    explicit SubtractiveRandom(std::int32_t seed);

    // [0, 2^31 - 1)
    std::int32_t NextRaw();
    // [0, 1)
    double Sample();
    // [0, maxValue) for maxValue > 0; 0 otherwise.
    std::int32_t Next(std::int32_t maxValue);

  private:
    std::array<std::int32_t, 56> seedArray_{};
    int inext_ = 0;
    int inextp_ = 21;
};

}  // namespace zephurra
