#pragma once
// Events written to the player's event stream (error logs, analytics): one event, or a batch
// of them, and how many were recorded.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct PlayerEventRequest {
    // Snake case; error events end in "_error".
    std::string eventName;
    nlohmann::json body = nlohmann::json::object();
};

// On the wire either one event by itself or {"events": [event…]}.
struct PlayerEventsRequest {
    std::vector<PlayerEventRequest> events;
};

struct EventsRecorded {
    std::int32_t recorded = 0;
};

void to_json(nlohmann::json& json, const PlayerEventRequest& request);
// Refuses an event without an eventName text ("every event needs an eventName").
void from_json(const nlohmann::json& json, PlayerEventRequest& request);
void to_json(nlohmann::json& json, const PlayerEventsRequest& request);
void from_json(const nlohmann::json& json, PlayerEventsRequest& request);
void to_json(nlohmann::json& json, const EventsRecorded& answer);
void from_json(const nlohmann::json& json, EventsRecorded& answer);

}  // namespace backend
