/*
 * Converts the receipt answer to and from JSON, throwing when a required field is missing,
 * mistyped or out of range.
 */
#include "services/backend/api/ReceiptResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const ReceiptResult& result) {
    json = {{"productId", result.productId},
            {"virtualCurrency", result.virtualCurrency},
            {"balanceChange", result.balanceChange},
            {"balance", result.balance},
            {"totalGO", result.totalGO}};
}

void from_json(const nlohmann::json& json, ReceiptResult& result) {
    RequireObject(json, "receipt answer");
    result.productId = ReadString(json, "productId");
    result.virtualCurrency = ReadString(json, "virtualCurrency");
    result.balanceChange = ReadInt<std::int32_t>(json, "balanceChange");
    result.balance = ReadInt<std::int32_t>(json, "balance");
    // The one field that may be absent or null, giving 0. It is 64 bits wide, so 3000000000 fits
    // here but would throw as a balance.
    result.totalGO = ReadOptionalInt<std::int64_t>(json, "totalGO").value_or(0);
}

}  // namespace backend
