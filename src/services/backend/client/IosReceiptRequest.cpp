/*
 * Writes an iOS purchase as JSON, with the price and currency next to the receipt data.
 */
#include "services/backend/client/IosReceiptRequest.h"

namespace backend {

void to_json(nlohmann::json& json, const IosReceiptRequest& request) {
    json = {{"currencyCode", request.currencyCode},
            {"purchasePrice", request.purchasePrice},
            {"receiptData", request.receiptData}};
}

}  // namespace backend
