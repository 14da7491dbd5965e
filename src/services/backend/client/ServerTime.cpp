/*
 * Reads the backend's clock from JSON; both forms of the time are read as required, with no
 * fallback.
 */
#include "services/backend/client/ServerTime.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void from_json(const nlohmann::json& json, ServerTime& time) {
    RequireObject(json, "time answer");
    time.time = ReadString(json, "time");
    time.unixTime = ReadInt<std::int64_t>(json, "unixTime");
}

}  // namespace backend
