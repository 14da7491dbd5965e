#pragma once
// The player's profile and the routes on it: its version guards language updates against lost
// writes, and the display name is unique ignoring case.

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

// GET /v1/player/profile.
struct ProfileAnswer {
    PlayerProfile profile;
};

// POST /v1/player/profile/language.
struct ProfileLanguageRequest {
    std::string language;
    // Absent on the wire: 0.
    std::int64_t expectedVersion = 0;
};

// The profile's version after a language update.
struct ProfileVersion {
    std::int32_t version = 0;
};

// POST /v1/player/display-name: the name asked for, and the answer: the name as stored.
struct DisplayNameChange {
    std::string displayName;
};

void to_json(nlohmann::json& json, const PlayerProfile& profile);
void from_json(const nlohmann::json& json, PlayerProfile& profile);
void to_json(nlohmann::json& json, const ProfileAnswer& answer);
void from_json(const nlohmann::json& json, ProfileAnswer& answer);
void to_json(nlohmann::json& json, const ProfileLanguageRequest& request);
// "language is required"; "expectedVersion must be an integer".
void from_json(const nlohmann::json& json, ProfileLanguageRequest& request);
void to_json(nlohmann::json& json, const ProfileVersion& answer);
void from_json(const nlohmann::json& json, ProfileVersion& answer);
void to_json(nlohmann::json& json, const DisplayNameChange& change);
// "displayName is required".
void from_json(const nlohmann::json& json, DisplayNameChange& change);

}  // namespace backend
