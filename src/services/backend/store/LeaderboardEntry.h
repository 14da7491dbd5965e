#pragma once

#include <cstdint>
#include <string>

namespace backend {

struct LeaderboardEntry {
    // Zero-based; ties are ordered by player id so positions are stable.
    std::int64_t position = 0;
    std::string displayName;
    std::string playerId;
    std::int32_t value = 0;
};

}  // namespace backend
