#pragma once

#include "services/backend/api/ItemInstance.h"
#include "services/backend/api/StatisticValue.h"
#include "services/backend/api/UserDataRecord.h"
#include "services/backend/api/VirtualCurrencyBalances.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// What a player has, read together; a part is set when it was asked for.
struct PlayerHoldings {
    struct Parts {
        bool inventory = false;
        bool balances = false;
        bool readOnlyData = false;
        // Every statistic in every version.
        bool allStatistics = false;
        // Only these, in version 0.
        std::vector<std::string> statistics;
        // A session to add for the player in the same batch, which saves a login a round trip.
        struct Session {
            std::string ticketHash;
            std::int64_t expiresAt = 0;
        };
        std::optional<Session> addSession;
    };

    std::optional<std::vector<ItemInstance>> inventory;
    std::optional<VirtualCurrencyBalances> balances;
    std::optional<std::map<std::string, UserDataRecord>> readOnlyData;
    std::optional<std::vector<StatisticValue>> statistics;
};

}  // namespace backend
