#pragma once
// One store of the title with its own prices.

#include "services/backend/api/StoreItem.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace backend {

struct StoreResult {
    std::string storeId;
    std::vector<StoreItem> store;
};

void to_json(nlohmann::json& json, const StoreResult& result);
void from_json(const nlohmann::json& json, StoreResult& result);

}  // namespace backend
