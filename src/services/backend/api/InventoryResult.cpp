/*
 * Converts the inventory answer to and from JSON, leaving the items and balances to their own
 * converters.
 */
#include "services/backend/api/InventoryResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const InventoryResult& result) {
    json = {{"inventory", result.inventory}, {"virtualCurrency", result.virtualCurrency}};
}

void from_json(const nlohmann::json& json, InventoryResult& result) {
    RequireObject(json, "inventory answer");
    // Missing or null throws, while [] is an empty inventory. One malformed item fails the whole
    // answer.
    result.inventory = Field(json, "inventory").get<std::vector<ItemInstance>>();
    result.virtualCurrency = Field(json, "virtualCurrency").get<VirtualCurrencyBalances>();
}

}  // namespace backend
