/*
 * Writes a purchase as JSON, including the price and currency the caller expects to pay.
 */
#include "services/backend/client/PurchaseRequest.h"

namespace backend {

void to_json(nlohmann::json& json, const PurchaseRequest& request) {
    json = {{"storeId", request.storeId},
            {"itemId", request.itemId},
            {"price", request.price},
            {"virtualCurrency", request.virtualCurrency}};
}

}  // namespace backend
