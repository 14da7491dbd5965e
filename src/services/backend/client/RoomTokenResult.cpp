/*
 * Reads the room token answer from JSON. An empty token is refused like a malformed answer, so
 * callers never receive one; a missing expiresAt becomes 0.
 */
#include "services/backend/client/RoomTokenResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void from_json(const nlohmann::json& json, RoomTokenResult& result) {
    RequireObject(json, "room token");
    result.token = ReadString(json, "token");
    if (result.token.empty())
        throw RecordError("token: empty");
    result.expiresAt = ReadOptionalInt<std::int64_t>(json, "expiresAt").value_or(0);
}

}  // namespace backend
