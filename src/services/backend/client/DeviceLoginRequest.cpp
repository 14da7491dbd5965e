/*
 * Writes the device login as the JSON body of its request.
 */
#include "services/backend/client/DeviceLoginRequest.h"

namespace backend {

// Writes all six flags, false ones included, so the receiver never has to assume a default.
void to_json(nlohmann::json& json, const CombinedInfoRequest& request) {
    json = {{"getPlayerProfile", request.getPlayerProfile},
            {"getUserInventory", request.getUserInventory},
            {"getUserReadOnlyData", request.getUserReadOnlyData},
            {"getUserVirtualCurrency", request.getUserVirtualCurrency},
            {"getPlayerStatistics", request.getPlayerStatistics},
            {"getTitleData", request.getTitleData}};
}

// infoRequest becomes a nested object through the overload above. titleId is written as it stands,
// so a default title has to be filled in before the conversion.
void to_json(nlohmann::json& json, const DeviceLoginRequest& request) {
    json = {{"deviceId", request.deviceId},
            {"createAccount", request.createAccount},
            {"titleId", request.titleId},
            {"deviceModel", request.deviceModel},
            {"os", request.os},
            {"infoRequest", request.infoRequest}};
}

}  // namespace backend
