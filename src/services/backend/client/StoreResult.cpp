/*
 * Reads a store and its items from JSON; one item that fails to convert fails the whole answer.
 */
#include "services/backend/client/StoreResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void from_json(const nlohmann::json& json, StoreResult& result) {
    RequireObject(json, "store answer");
    result.storeId = ReadString(json, "storeId");
    result.store = Field(json, "store").get<std::vector<StoreItem>>();
}

}  // namespace backend
