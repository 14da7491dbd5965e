/*
 * Converts a Google purchase request to and from JSON: a missing or non-text receipt or signature
 * throws RecordError, while unusable price details fall back to defaults.
 */
#include "services/backend/api/GoogleReceiptRequest.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

void to_json(nlohmann::json& json, const GoogleReceiptRequest& request) {
    json = {{"currencyCode", request.currencyCode},
            {"purchasePrice", request.purchasePrice},
            {"receiptJson", request.receiptJson},
            {"signature", request.signature}};
}

void from_json(const nlohmann::json& json, GoogleReceiptRequest& request) {
    using namespace json_detail;
    const auto receipt = TextIfGiven(json, "receiptJson");
    const auto signature = TextIfGiven(json, "signature");
    if (!receipt || !signature)
        throw RecordError("receiptJson and signature are required");
    request.receiptJson = *receipt;
    request.signature = *signature;
    request.currencyCode = TextIfGiven(json, "currencyCode").value_or("");
    const auto price = json.is_object() ? json.find("purchasePrice") : json.end();
    // A price that does not fit becomes 0 instead of failing the request, so a valid receipt still
    // gets through. Parsed 499 is kept; -1, 4.99, "499" and 4294967296 all give 0.
    request.purchasePrice = price != json.end() && price->is_number_unsigned() &&
                                    price->get<std::uint64_t>() <= UINT32_MAX
                                ? price->get<std::uint32_t>()
                                : 0;
}

}  // namespace backend
