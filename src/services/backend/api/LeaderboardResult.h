#pragma once
// A page of a ranking and, for weekly statistics, when the current period ends.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct PlayerLeaderboardEntry {
    // Zero-based.
    std::int64_t position = 0;
    std::string displayName;
    std::string playerId;
    std::int32_t statValue = 0;
};

struct LeaderboardResult {
    std::vector<PlayerLeaderboardEntry> leaderboard;
    std::uint32_t version = 0;
    // Unix seconds of the next reset; weekly statistics only.
    std::optional<std::int64_t> nextReset;
};

void to_json(nlohmann::json& json, const PlayerLeaderboardEntry& entry);
void from_json(const nlohmann::json& json, PlayerLeaderboardEntry& entry);
void to_json(nlohmann::json& json, const LeaderboardResult& result);
void from_json(const nlohmann::json& json, LeaderboardResult& result);

}  // namespace backend
