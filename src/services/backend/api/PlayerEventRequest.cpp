/*
 * Converts events, batches of events and the recorded count to and from JSON. Reading a batch
 * accepts two shapes and reduces both to the same list, using the single-event reader for every
 * entry; writing uses the list shape even for one event.
 */
#include "services/backend/api/PlayerEventRequest.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const PlayerEventRequest& request) {
    json = {{"eventName", request.eventName}, {"body", request.body}};
}

void from_json(const nlohmann::json& json, PlayerEventRequest& request) {
    const auto name = TextIfGiven(json, "eventName");
    if (!name)
        throw RecordError("every event needs an eventName");
    request.eventName = *name;
    // The name check has already proved this is an object, which value() needs. The body is taken
    // as it stands, whatever its JSON type; only a missing one becomes {}.
    request.body = json.value("body", nlohmann::json::object());
}

void to_json(nlohmann::json& json, const PlayerEventsRequest& request) {
    json = {{"events", request.events}};
}

void from_json(const nlohmann::json& json, PlayerEventsRequest& request) {
    request.events.clear();
    // Anything without an "events" key is read as one event, so a non-object fails there with the
    // eventName message. If both keys are present, "events" wins.
    if (!json.is_object() || !json.contains("events")) {
        request.events.push_back(json.get<PlayerEventRequest>());
        return;
    }
    const auto& list = json.at("events");
    if (!list.is_array())
        throw RecordError("events must be a list of 1 to 100 events");
    for (const auto& event : list)
        request.events.push_back(event.get<PlayerEventRequest>());
}

void to_json(nlohmann::json& json, const EventsRecorded& answer) {
    json = {{"recorded", answer.recorded}};
}

void from_json(const nlohmann::json& json, EventsRecorded& answer) {
    RequireObject(json, "events answer");
    answer.recorded = ReadInt<std::int32_t>(json, "recorded");
}

}  // namespace backend
