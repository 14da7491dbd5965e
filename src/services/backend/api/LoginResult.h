#pragma once
// The answer to a device-id login. The client library keeps the session ticket to itself and
// hands the answer on without it.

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

    bool operator==(const CombinedInfo&) const = default;
};

struct LoginResult {
    std::string playerId;
    std::string sessionTicket;
    // The server's clock at the login, Unix seconds: what signed values are stamped from.
    std::int64_t serverTime = 0;
    // Unix seconds after which the session ticket is refused.
    std::int64_t ticketExpiresAt = 0;
    bool newlyCreated = false;
    CombinedInfo infoResult;

    bool operator==(const LoginResult&) const = default;
};

void to_json(nlohmann::json& json, const PlayerProfileSummary& profile);
void to_json(nlohmann::json& json, const CombinedInfo& info);
void to_json(nlohmann::json& json, const LoginResult& result);

void from_json(const nlohmann::json& json, PlayerProfileSummary& profile);
void from_json(const nlohmann::json& json, CombinedInfo& info);
void from_json(const nlohmann::json& json, LoginResult& result);

}  // namespace backend
