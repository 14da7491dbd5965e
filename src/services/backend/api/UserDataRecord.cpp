/*
 * Converts one user data entry to and from JSON.
 */
#include "services/backend/api/UserDataRecord.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const UserDataRecord& record) {
    json = {{"value", record.value}, {"lastUpdated", record.lastUpdated}};
}

void from_json(const nlohmann::json& json, UserDataRecord& record) {
    RequireObject(json, "user data record");
    record.value = ReadString(json, "value");
    // A missing time reads as 0, so 0 can mean an unknown time of writing as well as the epoch.
    record.lastUpdated = ReadOptionalInt<std::int64_t>(json, "lastUpdated").value_or(0);
}

}  // namespace backend
