#pragma once
// One item the player owns (an inventory entry).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace backend {

struct ItemInstance {
    std::string itemId;
    std::string itemInstanceId;
    std::string itemClass;
    std::string displayName;
    std::map<std::string, std::string> customData;
    // Present only for consumable items.
    std::optional<std::int32_t> remainingUses;
    // Unix time in seconds.
    std::optional<std::int64_t> purchaseDate;
    // What was paid for it, when it was bought rather than granted.
    std::optional<std::string> unitCurrency;
    std::optional<std::uint32_t> unitPrice;

    bool operator==(const ItemInstance&) const = default;
};

void to_json(nlohmann::json& json, const ItemInstance& item);
void from_json(const nlohmann::json& json, ItemInstance& item);

}  // namespace backend
