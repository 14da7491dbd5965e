/*
 * Reads a player profile from JSON. Only playerId is read as required; a missing language becomes
 * empty and a missing version 0, while a missing displayName stays absent.
 */
#include "services/backend/client/PlayerProfile.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void from_json(const nlohmann::json& json, PlayerProfile& profile) {
    RequireObject(json, "profile");
    profile.playerId = ReadString(json, "playerId");
    profile.displayName = ReadOptionalString(json, "displayName");
    profile.language = ReadOptionalString(json, "language").value_or("");
    profile.version = ReadOptionalInt<std::int32_t>(json, "version").value_or(0);
}

}  // namespace backend
