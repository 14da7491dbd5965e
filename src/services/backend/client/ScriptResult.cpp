/*
 * Reads a script's answer from JSON, where the script's own failure is data and not an exception.
 * "result" and "error" are looked up independently, so an answer may carry either, both or
 * neither.
 */
#include "services/backend/client/ScriptResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void from_json(const nlohmann::json& json, ScriptExecutionError& error) {
    RequireObject(json, "error");
    error.name = ReadString(json, "name");
    error.message = ReadOptionalString(json, "message").value_or("");
}

void from_json(const nlohmann::json& json, ScriptResult& result) {
    RequireObject(json, "script answer");
    if (Has(json, "result"))
        result.functionResult = json.at("result");
    if (Has(json, "error"))
        result.error = json.at("error").get<ScriptExecutionError>();
}

}  // namespace backend
