#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "services/rooms/protocol/Vec3.h"

namespace rooms::bench {

// A send time carried in a transform's position: 16 bits in each float, so every
// component is an integer a float holds exactly and the relayed copy needs no side
// table to be timed. 48 bits of microseconds cover years of uptime.
struct WireStamp {
    static Vec3 Encode(std::int64_t us) {
        const auto u = static_cast<std::uint64_t>(us);
        return {static_cast<float>(u & 0xFFFF), static_cast<float>((u >> 16) & 0xFFFF),
                static_cast<float>((u >> 32) & 0xFFFF)};
    }

    // Nothing when the position was not written by Encode.
    static std::optional<std::int64_t> Decode(const Vec3& v) {
        const float parts[3] = {v.x, v.y, v.z};
        std::uint64_t out = 0;
        for (int i = 2; i >= 0; --i) {
            const float p = parts[i];
            if (!(p >= 0.0f && p <= 65535.0f) || std::floor(p) != p) {
                return std::nullopt;
            }
            out = (out << 16) | static_cast<std::uint64_t>(p);
        }
        return static_cast<std::int64_t>(out);
    }
};

}  // namespace rooms::bench
