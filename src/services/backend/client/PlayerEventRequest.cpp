/*
 * Writes one player event as JSON, with its body nested unchanged.
 */
#include "services/backend/client/PlayerEventRequest.h"

namespace backend {

void to_json(nlohmann::json& json, const PlayerEventRequest& request) {
    json = {{"eventName", request.eventName}, {"body", request.body}};
}

}  // namespace backend
