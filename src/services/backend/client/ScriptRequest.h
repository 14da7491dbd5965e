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

// The body only; the function name travels in the path.
void to_json(nlohmann::json& json, const ScriptRequest& request);

}  // namespace backend
