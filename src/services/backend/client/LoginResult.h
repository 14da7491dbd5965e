#pragma once
// The answer to a device-id login. The session ticket is not part of it: the client keeps the
// ticket itself and sends it with every later call.

#include "services/backend/api/ItemInstance.h"
#include "services/backend/api/StatisticValue.h"
#include "services/backend/api/UserDataRecord.h"
#include "services/backend/api/VirtualCurrencyBalances.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct PlayerProfileSummary {
    std::string playerId;
    // Absent until the player has chosen a name.
    std::optional<std::string> displayName;

    bool operator==(const PlayerProfileSummary&) const = default;
};

// Each part is present only when the login asked for it.
struct CombinedInfo {
    std::optional<PlayerProfileSummary> playerProfile;
    std::optional<std::vector<ItemInstance>> userInventory;
    std::optional<std::map<std::string, UserDataRecord>> userReadOnlyData;
    std::optional<VirtualCurrencyBalances> userVirtualCurrency;
    std::optional<std::vector<StatisticValue>> playerStatistics;
    std::optional<std::map<std::string, std::string>> titleData;
};

struct LoginResult {
    std::string playerId;
    // Unix seconds after which the session ticket is refused.
    std::int64_t ticketExpiresAt = 0;
    bool newlyCreated = false;
    CombinedInfo infoResult;
};

void from_json(const nlohmann::json& json, PlayerProfileSummary& profile);
void from_json(const nlohmann::json& json, CombinedInfo& info);
void from_json(const nlohmann::json& json, LoginResult& result);

}  // namespace backend
