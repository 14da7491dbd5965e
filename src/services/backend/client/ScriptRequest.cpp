/*
 * Writes a script call's body, leaving out "parameters" when there are none:
 * {"generatePlayStreamEvent":true}.
 */
#include "services/backend/client/ScriptRequest.h"

namespace backend {

void to_json(nlohmann::json& json, const ScriptRequest& request) {
    json = {{"generatePlayStreamEvent", request.generatePlayStreamEvent}};
    if (!request.functionParameter.empty())
        json["parameters"] = request.functionParameter;
}

}  // namespace backend
