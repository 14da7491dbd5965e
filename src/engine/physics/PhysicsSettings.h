#pragma once
// The physics project settings behind Physics: the layer collision matrix and gravity.
// Process-wide, like the layer names; main thread only.

#include <array>
#include <cstdint>

#include "engine/core/LayerMask.h"
#include "engine/core/Vector3.h"

namespace engine::detail {

struct PhysicsSettings {
    // Bit j of collides[i]: layers i and j collide. Kept symmetric.
    std::array<std::uint32_t, LayerMask::layerCount> collides;
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Goes up with every gravity change, so each world notices it at its next step.
    std::uint64_t gravityRevision = 0;

    PhysicsSettings() { collides.fill(~0u); }

    bool Collide(int layer1, int layer2) const {
        return (collides[static_cast<std::size_t>(layer1)] >> layer2 & 1u) != 0;
    }
    // Whether any layer of mask1 collides with any layer of mask2.
    bool CollideAny(std::uint32_t mask1, std::uint32_t mask2) const {
        for (std::uint32_t bits = mask1; bits != 0; bits &= bits - 1) {
            if ((collides[static_cast<std::size_t>(__builtin_ctz(bits))] & mask2) != 0)
                return true;
        }
        return false;
    }

    static PhysicsSettings& Get();
};

}  // namespace engine::detail
