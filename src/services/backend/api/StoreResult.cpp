/*
 * Converts a store's answer to and from JSON.
 */
#include "services/backend/api/StoreResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const StoreResult& result) {
    json = {{"storeId", result.storeId}, {"store", result.store}};
}

void from_json(const nlohmann::json& json, StoreResult& result) {
    RequireObject(json, "store answer");
    result.storeId = ReadString(json, "storeId");
    // Each element goes through StoreItem's from_json, so an exception from one offer fails the
    // whole store.
    result.store = Field(json, "store").get<std::vector<StoreItem>>();
}

}  // namespace backend
