#pragma once
// What a server script answered: its function result, or the error that stopped it. A refusal
// decided by the script ({"error": "Short of gold"}) is part of the function result, whose
// shape is the script's own (ScriptAnswers.h).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace backend {

struct ScriptExecutionError {
    // "CloudScriptNotFound" or "CloudScriptAPIRequestError".
    std::string name;
    std::string message;

    bool operator==(const ScriptExecutionError&) const = default;
};

struct ScriptResult {
    std::string functionName;
    // Absent when the script gave no result (or null).
    std::optional<nlohmann::json> functionResult;
    std::optional<ScriptExecutionError> error;
};

void to_json(nlohmann::json& json, const ScriptExecutionError& error);
void from_json(const nlohmann::json& json, ScriptExecutionError& error);
void to_json(nlohmann::json& json, const ScriptResult& result);
// functionName is not in the answer; the caller fills it in.
void from_json(const nlohmann::json& json, ScriptResult& result);

}  // namespace backend
