#pragma once
// What a validated receipt granted.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct ReceiptResult {
    std::string productId;
    std::string virtualCurrency;
    std::int32_t balanceChange = 0;
    // The currency's balance after the grant.
    std::int32_t balance = 0;
    // Everything the player has paid, in hundredths.
    std::int64_t totalGO = 0;
};

void to_json(nlohmann::json& json, const ReceiptResult& result);
void from_json(const nlohmann::json& json, ReceiptResult& result);

}  // namespace backend
