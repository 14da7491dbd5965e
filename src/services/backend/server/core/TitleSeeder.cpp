/*
 * Turns four JSON files into typed records, then writes them to the store in one transaction. Seed
 * first converts everything into vectors and returns at the first error it finds, so such content
 * is reported before the store is written. ReadJson supplies the named member of each file, and
 * FlattenCustomData adapts catalog and store records before FromJson converts them. The positions
 * stored for catalog items and offers follow the order of those vectors.
 */
#include "services/backend/server/core/TitleSeeder.h"

#include "services/backend/api/RecordJson.h"

#include <fstream>
#include <sstream>

namespace backend {
namespace {

using nlohmann::json;

CoreResult<json> ReadJson(const std::filesystem::path& file, const char* member) {
    std::ifstream in(file);
    if (!in)
        return ApiError::InvalidParams("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text yields a discarded value instead of a throw, so
    // it takes the same error path as a missing member.
    json document = json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains(member))
        return ApiError::InvalidParams(file.string() + ": expected an object with \"" + member +
                                       "\"");
    return document[member];
}

// The files keep custom data as JSON objects for readability; the records carry it as text.
void FlattenCustomData(json& record) {
    // Text is left alone, since dump() would quote it a second time. An object such as {"a":1}
    // becomes a string holding those same characters.
    if (record.is_object() && record.contains("customData") && !record["customData"].is_string() &&
        !record["customData"].is_null())
        record["customData"] = record["customData"].dump();
}

}  // namespace

CoreResult<SeedCounts> TitleSeeder::Seed(Store& store, const std::filesystem::path& directory) {
    auto catalogJson = ReadJson(directory / "catalog.json", "catalog");
    if (!catalogJson)
        return catalogJson.error();
    auto storesJson = ReadJson(directory / "stores.json", "stores");
    if (!storesJson)
        return storesJson.error();
    auto titleJson = ReadJson(directory / "titledata.json", "titleData");
    if (!titleJson)
        return titleJson.error();
    auto newsJson = ReadJson(directory / "news.json", "news");
    if (!newsJson)
        return newsJson.error();

    std::vector<CatalogItem> catalog;
    // Each record is copied because FlattenCustomData rewrites it in place.
    for (auto record : *catalogJson) {
        FlattenCustomData(record);
        std::string error;
        auto item = FromJson<CatalogItem>(record, &error);
        if (!item)
            return ApiError::InvalidParams("catalog.json: " + error);
        catalog.push_back(std::move(*item));
    }
    std::vector<std::pair<std::string, StoreItem>> offers;
    if (!storesJson->is_object())
        return ApiError::InvalidParams("stores.json: \"stores\" must map store ids to lists");
    // The json type keeps object keys sorted, so stores are visited by id, not in file order.
    for (const auto& [storeId, list] : storesJson->items()) {
        for (auto record : list) {
            FlattenCustomData(record);
            std::string error;
            auto item = FromJson<StoreItem>(record, &error);
            if (!item)
                return ApiError::InvalidParams("stores.json: " + error);
            offers.emplace_back(storeId, std::move(*item));
        }
    }
    std::vector<std::pair<std::string, std::string>> title;
    for (const auto& [key, value] : titleJson->items()) {
        if (!value.is_string())
            return ApiError::InvalidParams("titledata.json: " + key + " must be a string");
        title.emplace_back(key, value.get<std::string>());
    }
    std::vector<std::pair<std::string, TitleNewsItem>> news;
    for (const auto& record : *newsJson) {
        std::string error;
        auto item = FromJson<TitleNewsItem>(record, &error);
        if (!item || !record.contains("id") || !record["id"].is_string())
            return ApiError::InvalidParams("news.json: every item needs an id, " + error);
        news.emplace_back(record["id"].get<std::string>(), std::move(*item));
    }

    // The Store may run this work again when the database is busy, so it only reads the vectors
    // and starts position at 0 on each try. Returning a failed put rolls back the earlier ones.
    auto written = store.Write([&](StoreTransaction& tx) -> Outcome<Done> {
        std::int64_t position = 0;
        for (const auto& item : catalog)
            if (auto put = tx.PutCatalogItem(item, position++); !put)
                return put;
        // One counter runs through all stores: 2 offers in the first and 3 in the second get
        // positions 0 to 1 and 2 to 4.
        position = 0;
        for (const auto& [storeId, item] : offers)
            if (auto put = tx.PutStoreItem(storeId, item, position++); !put)
                return put;
        for (const auto& [key, value] : title)
            if (auto put = tx.SetTitleData(key, value); !put)
                return put;
        for (const auto& [id, item] : news)
            if (auto put = tx.PutNews(id, item); !put)
                return put;
        return Done{};
    });
    if (!written)
        return ApiError::InvalidParams("store: " + written.error().message);
    // These count entries loaded from the files, not rows changed, so loading the same files again
    // reports the same numbers.
    return SeedCounts{catalog.size(), offers.size(), title.size(), news.size()};
}

}  // namespace backend
