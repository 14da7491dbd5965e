#pragma once
// The player's items and balances, read together so they agree.

#include "services/backend/api/ItemInstance.h"
#include "services/backend/api/VirtualCurrencyBalances.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace backend {

struct InventoryResult {
    std::vector<ItemInstance> inventory;
    VirtualCurrencyBalances virtualCurrency;
};

void to_json(nlohmann::json& json, const InventoryResult& result);
void from_json(const nlohmann::json& json, InventoryResult& result);

}  // namespace backend
