/*
 * Converts a script's answer and its error object to and from JSON; functionName is left alone in
 * both directions.
 */
#include "services/backend/api/ScriptResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const ScriptExecutionError& error) {
    json = {{"name", error.name}, {"message", error.message}};
}

void to_json(nlohmann::json& json, const ScriptResult& result) {
    json = nlohmann::json::object();
    // The error wins when both are set. With neither set the answer is {"result": null}.
    if (result.error)
        json["error"] = *result.error;
    else
        json["result"] = result.functionResult.value_or(nullptr);
}

void from_json(const nlohmann::json& json, ScriptExecutionError& error) {
    RequireObject(json, "error");
    error.name = ReadString(json, "name");
    error.message = ReadOptionalString(json, "message").value_or("");
}

void from_json(const nlohmann::json& json, ScriptResult& result) {
    RequireObject(json, "script answer");
    // Only the keys found are assigned and neither optional is reset, so read into a fresh result.
    if (Has(json, "result"))
        result.functionResult = json.at("result");
    if (Has(json, "error"))
        result.error = json.at("error").get<ScriptExecutionError>();
}

}  // namespace backend
