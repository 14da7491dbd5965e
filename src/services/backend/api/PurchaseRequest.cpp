/*
 * Converts a store purchase request to and from JSON, refusing it with one shared message when a
 * required field is missing or has the wrong type.
 */
#include "services/backend/api/PurchaseRequest.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

void to_json(nlohmann::json& json, const PurchaseRequest& request) {
    json = {{"storeId", request.storeId},
            {"itemId", request.itemId},
            {"price", request.price},
            {"virtualCurrency", request.virtualCurrency}};
}

void from_json(const nlohmann::json& json, PurchaseRequest& request) {
    using namespace json_detail;
    const auto itemId = TextIfGiven(json, "itemId");
    const auto currency = TextIfGiven(json, "virtualCurrency");
    // The contains test must precede at(), which throws nlohmann's own error for a missing key.
    if (!itemId || !currency || !json.contains("price") || !json.at("price").is_number_integer())
        throw RecordError("itemId, price and virtualCurrency are required");
    // A storeId that is not text, such as 7, also selects "default".
    request.storeId = TextIfGiven(json, "storeId").value_or("default");
    request.itemId = *itemId;
    request.virtualCurrency = *currency;
    request.price = AsInt<std::int64_t>(json.at("price"), "price");
}

}  // namespace backend
