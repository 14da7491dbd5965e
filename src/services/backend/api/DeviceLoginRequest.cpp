/*
 * Converts the device login, with its nested choice of player data, to and from JSON. Writing puts
 * out every field, while reading insists only on deviceId and fills in the rest. The nested record
 * goes through its own overloads, which nlohmann::json finds by type.
 */
#include "services/backend/api/DeviceLoginRequest.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const CombinedInfoRequest& request) {
    json = {{"getPlayerProfile", request.getPlayerProfile},
            {"getUserInventory", request.getUserInventory},
            {"getUserReadOnlyData", request.getUserReadOnlyData},
            {"getUserVirtualCurrency", request.getUserVirtualCurrency},
            {"getPlayerStatistics", request.getPlayerStatistics},
            {"getTitleData", request.getTitleData}};
}

void from_json(const nlohmann::json& json, CombinedInfoRequest& request) {
    // Every flag is overwritten, so the struct's initial true never survives a read.
    request.getPlayerProfile = IsTrue(json, "getPlayerProfile");
    request.getUserInventory = IsTrue(json, "getUserInventory");
    request.getUserReadOnlyData = IsTrue(json, "getUserReadOnlyData");
    request.getUserVirtualCurrency = IsTrue(json, "getUserVirtualCurrency");
    request.getPlayerStatistics = IsTrue(json, "getPlayerStatistics");
    request.getTitleData = IsTrue(json, "getTitleData");
}

void to_json(nlohmann::json& json, const DeviceLoginRequest& request) {
    json = {{"deviceId", request.deviceId},
            {"createAccount", request.createAccount},
            {"titleId", request.titleId},
            {"deviceModel", request.deviceModel},
            {"os", request.os},
            {"infoRequest", request.infoRequest}};
}

void from_json(const nlohmann::json& json, DeviceLoginRequest& request) {
    // Checked before anything is assigned, so a refused body leaves the request unchanged.
    const auto deviceId = TextIfGiven(json, "deviceId");
    if (!deviceId)
        throw RecordError("deviceId is required");
    request.deviceId = *deviceId;
    // Present, it must be true to create: a malformed flag never makes an account.
    request.createAccount = !json.contains("createAccount") || IsTrue(json, "createAccount");
    request.titleId = TextIfGiven(json, "titleId").value_or("");
    request.deviceModel = TextIfGiven(json, "deviceModel").value_or("");
    request.os = TextIfGiven(json, "os").value_or("");
    // A default CombinedInfoRequest asks for everything, so an absent member needs each flag
    // spelled out as false. A flag added to the struct with a true default must be added here too,
    // or it would stay true for logins that asked for nothing.
    request.infoRequest = json.contains("infoRequest")
                              ? json.at("infoRequest").get<CombinedInfoRequest>()
                              : CombinedInfoRequest{false, false, false, false, false, false};
}

}  // namespace backend
