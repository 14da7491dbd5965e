/*
 * Converts catalog records to and from JSON through overloads that nlohmann::json finds by
 * argument type. Decoding a CatalogAnswer descends from there: each list element goes through the
 * CatalogItem overload, which calls the container or bundle one when that member is present. Every
 * decoder calls RequireObject before it reads a field.
 */
#include "services/backend/api/CatalogItem.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const CatalogItemContainer& container) {
    // A braced list made up of pairs that start with a string becomes a JSON object, not an array.
    json = {{"itemContents", container.itemContents},
            {"virtualCurrencyContents", container.virtualCurrencyContents}};
}

void from_json(const nlohmann::json& json, CatalogItemContainer& container) {
    RequireObject(json, "container");
    container.itemContents = ReadStringList(json, "itemContents");
    container.virtualCurrencyContents = ReadIntMap<std::uint32_t>(json, "virtualCurrencyContents");
}

void to_json(nlohmann::json& json, const CatalogItemBundle& bundle) {
    json = {{"bundledItems", bundle.bundledItems},
            {"bundledVirtualCurrencies", bundle.bundledVirtualCurrencies}};
}

void from_json(const nlohmann::json& json, CatalogItemBundle& bundle) {
    RequireObject(json, "bundle");
    bundle.bundledItems = ReadStringList(json, "bundledItems");
    bundle.bundledVirtualCurrencies = ReadIntMap<std::uint32_t>(json, "bundledVirtualCurrencies");
}

void to_json(nlohmann::json& json, const CatalogItem& item) {
    json = {{"itemId", item.itemId},
            {"itemClass", item.itemClass},
            {"displayName", item.displayName},
            {"description", item.description},
            {"virtualCurrencyPrices", item.virtualCurrencyPrices},
            {"tags", item.tags}};
    // The optional members come after the assignment above, which replaces the whole JSON value
    // and would wipe them out.
    WriteOptional(json, "customData", item.customData);
    WriteOptional(json, "usageCount", item.usageCount);
    WriteOptional(json, "container", item.container);
    WriteOptional(json, "bundle", item.bundle);
}

void from_json(const nlohmann::json& json, CatalogItem& item) {
    RequireObject(json, "catalog item");
    item.itemId = ReadString(json, "itemId");
    item.itemClass = ReadString(json, "itemClass");
    item.displayName = ReadString(json, "displayName");
    item.description = ReadString(json, "description");
    item.customData = ReadOptionalString(json, "customData");
    item.virtualCurrencyPrices = ReadIntMap<std::uint32_t>(json, "virtualCurrencyPrices");
    item.tags = ReadStringList(json, "tags");
    item.usageCount = ReadOptionalInt<std::uint32_t>(json, "usageCount");
    // Decoding may fill an item that was used before, so the old container is dropped first;
    // otherwise it would survive when the key is missing. The bundle below is handled the same
    // way.
    item.container.reset();
    if (Has(json, "container"))
        item.container = json.at("container").get<CatalogItemContainer>();
    item.bundle.reset();
    if (Has(json, "bundle"))
        item.bundle = json.at("bundle").get<CatalogItemBundle>();
}

void to_json(nlohmann::json& json, const CatalogAnswer& answer) {
    json = {{"catalog", answer.catalog}};
}

void from_json(const nlohmann::json& json, CatalogAnswer& answer) {
    RequireObject(json, "catalog answer");
    // The list is decoded into a temporary and then assigned, so an exception from one bad item
    // leaves answer.catalog as it was.
    answer.catalog = Field(json, "catalog").get<std::vector<CatalogItem>>();
}

}  // namespace backend
