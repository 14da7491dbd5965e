/*
 * Turns a script call into its JSON body and reads such a body back; functionName is left alone in
 * both directions.
 */
#include "services/backend/api/ScriptRequest.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

void to_json(nlohmann::json& json, const ScriptRequest& request) {
    json = {{"generatePlayStreamEvent", request.generatePlayStreamEvent}};
    // An empty map leaves the key out, and a body without the key reads back as an empty map.
    if (!request.functionParameter.empty())
        json["parameters"] = request.functionParameter;
}

void from_json(const nlohmann::json& json, ScriptRequest& request) {
    request.generatePlayStreamEvent = json_detail::IsTrue(json, "generatePlayStreamEvent");
    // Cleared first, so a reused request keeps no old parameters even when the function returns
    // early below.
    request.functionParameter.clear();
    if (!json.is_object() || !json_detail::Has(json, "parameters"))
        return;
    const auto& given = json.at("parameters");
    if (!given.is_object())
        throw json_detail::RecordError("parameters must be an object of strings");
    for (const auto& [key, value] : given.items()) {
        if (!value.is_string())
            throw json_detail::RecordError("parameters must be an object of strings");
        request.functionParameter[key] = value.get<std::string>();
    }
}

}  // namespace backend
