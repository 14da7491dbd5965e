#pragma once
// An App Store receipt handed to the backend for validation.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct IosReceiptRequest {
    std::string currencyCode;
    // In hundredths of the currency unit.
    std::int32_t purchasePrice = 0;
    // The store's receipt payload, as delivered.
    std::string receiptData;
};

void to_json(nlohmann::json& json, const IosReceiptRequest& request);
// receiptData is required; the price fields are informative only.
void from_json(const nlohmann::json& json, IosReceiptRequest& request);

}  // namespace backend
