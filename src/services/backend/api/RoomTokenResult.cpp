/*
 * Converts the room token request and result to and from JSON, refusing a result whose token is
 * empty.
 */
#include "services/backend/api/RoomTokenResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const RoomTokenRequest& request) {
    // Start from an object so that a request without appId serialises as {} and not null.
    json = nlohmann::json::object();
    if (!request.appId.empty())
        json["appId"] = request.appId;
}

void to_json(nlohmann::json& json, const RoomTokenResult& result) {
    json = {{"token", result.token}, {"expiresAt", result.expiresAt}};
}

void from_json(const nlohmann::json& json, RoomTokenResult& result) {
    RequireObject(json, "room token");
    result.token = ReadString(json, "token");
    if (result.token.empty())
        throw RecordError("token: empty");
    // A missing expiry becomes 0, the field's own default.
    result.expiresAt = ReadOptionalInt<std::int64_t>(json, "expiresAt").value_or(0);
}

}  // namespace backend
