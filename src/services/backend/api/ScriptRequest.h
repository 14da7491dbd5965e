#pragma once
// A call of a named server script with string parameters.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace backend {

struct ScriptRequest {
    std::string functionName;
    std::map<std::string, std::string> functionParameter;
    // Asks the backend to record the call among the player's events.
    bool generatePlayStreamEvent = true;
};

// The body only; the function name travels in the path. Read from the wire, an absent
// generatePlayStreamEvent is false, and parameters that are not an object of strings are
// refused ("parameters must be an object of strings").
void to_json(nlohmann::json& json, const ScriptRequest& request);
void from_json(const nlohmann::json& json, ScriptRequest& request);

}  // namespace backend
