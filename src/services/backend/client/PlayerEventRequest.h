#pragma once
// One event written to the player's event stream (error logs, analytics).

#include <nlohmann/json.hpp>

#include <string>

namespace backend {

struct PlayerEventRequest {
    // Snake case; error events end in "_error".
    std::string eventName;
    nlohmann::json body = nlohmann::json::object();
};

void to_json(nlohmann::json& json, const PlayerEventRequest& request);

}  // namespace backend
