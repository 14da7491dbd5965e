#pragma once
// Buying a store item with a virtual currency. The price must be the store's own price in that
// currency; the backend refuses any other.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct PurchaseRequest {
    std::string storeId = "default";
    std::string itemId;
    // Compared with the store's own price; a different one is refused.
    std::int64_t price = 0;
    std::string virtualCurrency;
};

void to_json(nlohmann::json& json, const PurchaseRequest& request);
// storeId defaults to "default"; the other three are required.
void from_json(const nlohmann::json& json, PurchaseRequest& request);

}  // namespace backend
