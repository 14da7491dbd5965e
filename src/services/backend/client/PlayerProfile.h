#pragma once
// The player's profile: its version guards language updates against lost writes.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

struct PlayerProfile {
    std::string playerId;
    std::optional<std::string> displayName;
    std::string language;
    std::int32_t version = 0;
};

// Reads the answer's "profile" object.
void from_json(const nlohmann::json& json, PlayerProfile& profile);

}  // namespace backend
