#pragma once
// A Google Play purchase handed to the backend, which checks its signature and grants the gold.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct GoogleReceiptRequest {
    std::string currencyCode;
    // In hundredths of the currency unit.
    std::uint32_t purchasePrice = 0;
    // The store's purchase JSON exactly as delivered: the signature covers these bytes.
    std::string receiptJson;
    // Base64.
    std::string signature;
};

void to_json(nlohmann::json& json, const GoogleReceiptRequest& request);
// receiptJson and signature are required; the price fields are informative only.
void from_json(const nlohmann::json& json, GoogleReceiptRequest& request);

}  // namespace backend
