/*
 * Converts the push token request and the empty answer to and from JSON.
 */
#include "services/backend/api/PushRegistration.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const PushRegistrationRequest& request) {
    json = {{"deviceToken", request.deviceToken}};
}

void from_json(const nlohmann::json& json, PushRegistrationRequest& request) {
    const auto token = TextIfGiven(json, "deviceToken");
    if (!token)
        throw RecordError("deviceToken is required");
    request.deviceToken = *token;
}

void to_json(nlohmann::json& json, const Accepted&) {
    // Set explicitly because a default json value is null, which the reader below refuses.
    json = nlohmann::json::object();
}

void from_json(const nlohmann::json& json, Accepted&) {
    // Any object passes and its keys are ignored; null or [] throws.
    RequireObject(json, "answer");
}

}  // namespace backend
