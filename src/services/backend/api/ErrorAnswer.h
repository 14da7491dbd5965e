#pragma once
// The body of every error answer: the numeric code, its name, a text for the player's screen
// and a longer one for logs. The HTTP status travels beside it.

#include <nlohmann/json.hpp>

#include <string>

namespace backend {

struct ErrorAnswer {
    int code = 0;
    // "error" on the wire, for example "NotAuthenticated".
    std::string name;
    // "errorMessage".
    std::string message;
    // "errorReport": the route, the name and the message.
    std::string report;
};

void to_json(nlohmann::json& json, const ErrorAnswer& answer);
// code and error are required; the texts may be absent (empty).
void from_json(const nlohmann::json& json, ErrorAnswer& answer);

}  // namespace backend
