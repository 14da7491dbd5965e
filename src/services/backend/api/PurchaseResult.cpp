/*
 * Converts the purchase answer to and from JSON, with the granted items going through the
 * ItemInstance converters.
 */
#include "services/backend/api/PurchaseResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const PurchaseResult& result) {
    json = {{"items", result.items},
            {"virtualCurrency", result.virtualCurrency},
            {"balance", result.balance}};
}

void from_json(const nlohmann::json& json, PurchaseResult& result) {
    RequireObject(json, "purchase answer");
    // The list must be there even when nothing was granted: [] is accepted, missing or null
    // throws.
    result.items = Field(json, "items").get<std::vector<ItemInstance>>();
    result.virtualCurrency = ReadString(json, "virtualCurrency");
    result.balance = ReadInt<std::int32_t>(json, "balance");
}

}  // namespace backend
