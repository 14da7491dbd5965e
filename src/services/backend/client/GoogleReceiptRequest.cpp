/*
 * Writes a Google Play receipt as JSON; receiptJson must stay unaltered, because the signature
 * covers its exact text.
 */
#include "services/backend/client/GoogleReceiptRequest.h"

namespace backend {

void to_json(nlohmann::json& json, const GoogleReceiptRequest& request) {
    json = {{"currencyCode", request.currencyCode},
            {"purchasePrice", request.purchasePrice},
            {"receiptJson", request.receiptJson},
            {"signature", request.signature}};
}

}  // namespace backend
