#pragma once
// POST /v1/push/android: the device's push token, which replaces the player's previous one.
// The answer carries nothing (Accepted, {} on the wire).

#include <nlohmann/json.hpp>

#include <string>

namespace backend {

struct PushRegistrationRequest {
    std::string deviceToken;
};

// The answer of calls that carry nothing.
struct Accepted {};

void to_json(nlohmann::json& json, const PushRegistrationRequest& request);
// "deviceToken is required".
void from_json(const nlohmann::json& json, PushRegistrationRequest& request);
void to_json(nlohmann::json& json, const Accepted& answer);
void from_json(const nlohmann::json& json, Accepted& answer);

}  // namespace backend
