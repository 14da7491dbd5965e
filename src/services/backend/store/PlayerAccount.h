#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

struct PlayerAccount {
    std::string playerId;
    std::string deviceId;
    // Stored exactly as the player sent it.
    std::optional<std::string> displayName;
    bool banned = false;
    std::string language;
    std::int64_t profileVersion = 0;
    std::int64_t createdAt = 0;
};

}  // namespace backend
