/*
 * Maps an error answer to and from its JSON body, where the member called name travels under the
 * key "error".
 */
#include "services/backend/api/ErrorAnswer.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const ErrorAnswer& answer) {
    json = {{"code", answer.code},
            {"error", answer.name},
            {"errorMessage", answer.message},
            {"errorReport", answer.report}};
}

void from_json(const nlohmann::json& json, ErrorAnswer& answer) {
    RequireObject(json, "error answer");
    answer.code = ReadInt<int>(json, "code");
    answer.name = ReadString(json, "error");
    // A text that is not given becomes empty, replacing whatever the record held.
    answer.message = TextIfGiven(json, "errorMessage").value_or("");
    answer.report = TextIfGiven(json, "errorReport").value_or("");
}

}  // namespace backend
