#pragma once
// One item of the title's catalog, with what it holds when it is a container or a bundle.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// What opening a container grants.
struct CatalogItemContainer {
    std::vector<std::string> itemContents;
    std::map<std::string, std::uint32_t> virtualCurrencyContents;

    bool operator==(const CatalogItemContainer&) const = default;
};

// What buying a bundle grants besides the item itself.
struct CatalogItemBundle {
    std::vector<std::string> bundledItems;
    std::map<std::string, std::uint32_t> bundledVirtualCurrencies;

    bool operator==(const CatalogItemBundle&) const = default;
};

struct CatalogItem {
    std::string itemId;
    std::string itemClass;
    std::string displayName;
    std::string description;
    // A JSON text the game parses itself (weapon numbers, level locks, localised names).
    std::optional<std::string> customData;
    std::map<std::string, std::uint32_t> virtualCurrencyPrices;
    std::vector<std::string> tags;
    // Uses granted per purchase; present only for consumable items.
    std::optional<std::uint32_t> usageCount;
    std::optional<CatalogItemContainer> container;
    std::optional<CatalogItemBundle> bundle;

    bool operator==(const CatalogItem&) const = default;
};

// GET /v1/catalog.
struct CatalogAnswer {
    std::vector<CatalogItem> catalog;
};

void to_json(nlohmann::json& json, const CatalogItemContainer& container);
void from_json(const nlohmann::json& json, CatalogItemContainer& container);
void to_json(nlohmann::json& json, const CatalogItemBundle& bundle);
void from_json(const nlohmann::json& json, CatalogItemBundle& bundle);
void to_json(nlohmann::json& json, const CatalogItem& item);
void from_json(const nlohmann::json& json, CatalogItem& item);
void to_json(nlohmann::json& json, const CatalogAnswer& answer);
void from_json(const nlohmann::json& json, CatalogAnswer& answer);

}  // namespace backend
