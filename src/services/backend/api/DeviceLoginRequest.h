#pragma once
// The device-id login: the account is made on first use, and the answer carries the parts of
// the player's data asked for here.

#include <nlohmann/json.hpp>

#include <string>

namespace backend {

// Which parts of the player's data come back with the login. Read from the wire, a part that
// is absent (or not true) is not wanted.
struct CombinedInfoRequest {
    bool getPlayerProfile = true;
    bool getUserInventory = true;
    bool getUserReadOnlyData = true;
    bool getUserVirtualCurrency = true;
    bool getPlayerStatistics = true;
    bool getTitleData = true;
};

struct DeviceLoginRequest {
    std::string deviceId;
    // Absent on the wire: true.
    bool createAccount = true;
    // Empty: the client's configured title id.
    std::string titleId;
    std::string deviceModel;
    std::string os;
    // Absent on the wire: nothing but the session.
    CombinedInfoRequest infoRequest;
};

void to_json(nlohmann::json& json, const CombinedInfoRequest& request);
void from_json(const nlohmann::json& json, CombinedInfoRequest& request);
void to_json(nlohmann::json& json, const DeviceLoginRequest& request);
// Refuses a body without a deviceId text ("deviceId is required").
void from_json(const nlohmann::json& json, DeviceLoginRequest& request);

}  // namespace backend
