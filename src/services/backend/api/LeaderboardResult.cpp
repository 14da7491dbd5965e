/*
 * Converts a ranking page and its rows to and from JSON. The page converter hands its list to the
 * row converter, so one malformed row makes the whole page throw. Keys that may be absent are
 * replaced by defaults or left as empty optionals.
 */
#include "services/backend/api/LeaderboardResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const PlayerLeaderboardEntry& entry) {
    json = {{"position", entry.position},
            {"displayName", entry.displayName},
            {"playerId", entry.playerId},
            {"statValue", entry.statValue}};
}

void to_json(nlohmann::json& json, const LeaderboardResult& result) {
    json = {{"leaderboard", result.leaderboard}, {"version", result.version}};
    // No reset time means no key at all, which reads back as an empty optional.
    WriteOptional(json, "nextReset", result.nextReset);
}

void from_json(const nlohmann::json& json, PlayerLeaderboardEntry& entry) {
    RequireObject(json, "leaderboard entry");
    entry.position = ReadInt<std::int64_t>(json, "position");
    // Players who never chose a name rank too.
    entry.displayName = ReadOptionalString(json, "displayName").value_or("");
    entry.playerId = ReadString(json, "playerId");
    entry.statValue = ReadInt<std::int32_t>(json, "statValue");
}

void from_json(const nlohmann::json& json, LeaderboardResult& result) {
    RequireObject(json, "leaderboard answer");
    result.leaderboard = Field(json, "leaderboard").get<std::vector<PlayerLeaderboardEntry>>();
    // Absent or null gives 0, but a value that is present must fit: -1 throws.
    result.version = ReadOptionalInt<std::uint32_t>(json, "version").value_or(0);
    result.nextReset = ReadOptionalInt<std::int64_t>(json, "nextReset");
}

}  // namespace backend
