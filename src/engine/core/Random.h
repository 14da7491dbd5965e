#pragma once
// Random: the game's shared random sequence (one RandomStream for the process, main thread
// only). It starts from seed 0; the app seeds it at start-up and tests seed it with InitState so
// their numbers are fixed. Code that wants a sequence of its own makes a RandomStream.

#include <cstdint>

#include "engine/core/RandomStream.h"

namespace engine {

class Random {
  public:
    static void InitState(std::uint32_t seed) { stream().InitState(seed); }
    static int Range(int minInclusive, int maxExclusive) {
        return stream().Range(minInclusive, maxExclusive);
    }
    static float Range(float min, float maxInclusive) { return stream().Range(min, maxInclusive); }
    static float value() { return stream().value(); }
    static Vector2 insideUnitCircle() { return stream().insideUnitCircle(); }
    static Vector3 insideUnitSphere() { return stream().insideUnitSphere(); }

    static RandomStream::State state() { return stream().state(); }
    static void SetState(RandomStream::State state) { stream().SetState(state); }

    static RandomStream& stream();
};

}  // namespace engine
