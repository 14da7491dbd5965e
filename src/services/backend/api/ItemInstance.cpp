/*
 * Converts one owned item to and from JSON; lists of items elsewhere go through this pair element
 * by element, so an item that throws here fails the list around it.
 */
#include "services/backend/api/ItemInstance.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const ItemInstance& item) {
    json = {{"itemId", item.itemId},
            {"itemInstanceId", item.itemInstanceId},
            {"itemClass", item.itemClass},
            {"displayName", item.displayName},
            {"customData", item.customData}};
    // These follow the assignment above because it replaces the whole value. An empty optional
    // leaves its key out instead of writing null.
    WriteOptional(json, "remainingUses", item.remainingUses);
    WriteOptional(json, "purchaseDate", item.purchaseDate);
    WriteOptional(json, "unitCurrency", item.unitCurrency);
    WriteOptional(json, "unitPrice", item.unitPrice);
}

void from_json(const nlohmann::json& json, ItemInstance& item) {
    RequireObject(json, "item instance");
    item.itemId = ReadString(json, "itemId");
    item.itemInstanceId = ReadString(json, "itemInstanceId");
    item.itemClass = ReadString(json, "itemClass");
    item.displayName = ReadString(json, "displayName");
    item.customData = ReadStringMap(json, "customData");
    item.remainingUses = ReadOptionalInt<std::int32_t>(json, "remainingUses");
    item.purchaseDate = ReadOptionalInt<std::int64_t>(json, "purchaseDate");
    item.unitCurrency = ReadOptionalString(json, "unitCurrency");
    // An absent or null price clears the field, but a present one must fit: -1 throws "unitPrice:
    // out of range" instead of wrapping.
    item.unitPrice = ReadOptionalInt<std::uint32_t>(json, "unitPrice");
}

}  // namespace backend
