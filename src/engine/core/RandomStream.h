#pragma once
// RandomStream: a seedable pseudo-random sequence of our own (xorshift128 seeded through
// splitmix64), so one seed gives the same numbers on every machine, compiler and build.
// Nothing here uses the standard library's distributions, whose results vary between
// implementations.

#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class RandomStream {
  public:
    explicit RandomStream(std::uint32_t seed = 0) { InitState(seed); }

    void InitState(std::uint32_t seed);

    // 32 uniformly distributed bits.
    std::uint32_t NextUInt();
    // [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // [min, max], both ends included; the ends may come in either order.
    float Range(float min, float maxInclusive);
    // [0, 1], both ends included.
    float value();
    // A point inside (or on) the unit circle, uniformly over its area.
    Vector2 insideUnitCircle();
    // A point inside (or on) the unit sphere, uniformly over its volume.
    Vector3 insideUnitSphere();

    struct State {
        std::uint32_t s[4];
    };
    State state() const { return state_; }
    void SetState(State state) { state_ = state; }

  private:
    State state_{};
};

}  // namespace engine
