/*
 * Converts one store offer to and from JSON.
 */
#include "services/backend/api/StoreItem.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const StoreItem& item) {
    json = {{"itemId", item.itemId}, {"virtualCurrencyPrices", item.virtualCurrencyPrices}};
    WriteOptional(json, "customData", item.customData);
}

void from_json(const nlohmann::json& json, StoreItem& item) {
    RequireObject(json, "store item");
    item.itemId = ReadString(json, "itemId");
    item.virtualCurrencyPrices = ReadIntMap<std::uint32_t>(json, "virtualCurrencyPrices");
    // Kept as text and not parsed here, so broken JSON inside customData shows up only where that
    // text is parsed.
    item.customData = ReadOptionalString(json, "customData");
}

}  // namespace backend
