#pragma once
// One offer of a store: a catalog item at the store's own prices.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace backend {

struct StoreItem {
    std::string itemId;
    std::map<std::string, std::uint32_t> virtualCurrencyPrices;
    // A JSON text; the shop reads its level lock ("lv") from here.
    std::optional<std::string> customData;

    bool operator==(const StoreItem&) const = default;
};

void to_json(nlohmann::json& json, const StoreItem& item);
void from_json(const nlohmann::json& json, StoreItem& item);

}  // namespace backend
