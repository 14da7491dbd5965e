#pragma once
// What a store purchase granted and the currency's balance after paying.

#include "services/backend/api/ItemInstance.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct PurchaseResult {
    std::vector<ItemInstance> items;
    std::string virtualCurrency;
    std::int32_t balance = 0;
};

void to_json(nlohmann::json& json, const PurchaseResult& result);
void from_json(const nlohmann::json& json, PurchaseResult& result);

}  // namespace backend
