/*
 * Converts an App Store request to and from JSON; a missing or non-text receipt throws
 * RecordError, while the currency falls back to empty text.
 */
#include "services/backend/api/IosReceiptRequest.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

void to_json(nlohmann::json& json, const IosReceiptRequest& request) {
    json = {{"currencyCode", request.currencyCode},
            {"purchasePrice", request.purchasePrice},
            {"receiptData", request.receiptData}};
}

void from_json(const nlohmann::json& json, IosReceiptRequest& request) {
    using namespace json_detail;
    const auto data = TextIfGiven(json, "receiptData");
    if (!data)
        throw RecordError("receiptData is required");
    request.receiptData = *data;
    request.currencyCode = TextIfGiven(json, "currencyCode").value_or("");
    const auto price = json.is_object() ? json.find("purchasePrice") : json.end();
    // The field is signed, so -250 is kept, unlike in the Google request. 2147483648 is one above
    // the range and becomes 0, as do 2.5 and "250"; none of them fails the request.
    request.purchasePrice = price != json.end() && price->is_number_integer() &&
                                    price->get<std::int64_t>() >= INT32_MIN &&
                                    price->get<std::int64_t>() <= INT32_MAX
                                ? price->get<std::int32_t>()
                                : 0;
}

}  // namespace backend
