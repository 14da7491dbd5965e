/*
 * Converts the login answer and its nested parts to and from JSON. The outer record hands
 * infoResult to the CombinedInfo converter, which passes each part on to that part's own reader.
 * Optional parts keep absent and empty apart in both directions: an absent part has no key, an
 * empty one is written as an empty list or object. Any reader that throws fails the whole login.
 */
#include "services/backend/api/LoginResult.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

void to_json(nlohmann::json& json, const PlayerProfileSummary& profile) {
    json = {{"playerId", profile.playerId}};
    WriteOptional(json, "displayName", profile.displayName);
}

void to_json(nlohmann::json& json, const CombinedInfo& info) {
    // Starting from an object makes an answer without parts {} rather than null, which the reader
    // would refuse.
    json = nlohmann::json::object();
    WriteOptional(json, "playerProfile", info.playerProfile);
    WriteOptional(json, "userInventory", info.userInventory);
    WriteOptional(json, "userReadOnlyData", info.userReadOnlyData);
    WriteOptional(json, "userVirtualCurrency", info.userVirtualCurrency);
    WriteOptional(json, "playerStatistics", info.playerStatistics);
    WriteOptional(json, "titleData", info.titleData);
}

void to_json(nlohmann::json& json, const LoginResult& result) {
    json = {{"playerId", result.playerId},
            {"sessionTicket", result.sessionTicket},
            {"serverTime", result.serverTime},
            {"newlyCreated", result.newlyCreated},
            {"ticketExpiresAt", result.ticketExpiresAt},
            {"infoResult", result.infoResult}};
}

void from_json(const nlohmann::json& json, PlayerProfileSummary& profile) {
    RequireObject(json, "playerProfile");
    profile.playerId = ReadString(json, "playerId");
    profile.displayName = ReadOptionalString(json, "displayName");
}

// Only parts that are present and not null are assigned; the others keep what info already held,
// which is nothing for a fresh record.
void from_json(const nlohmann::json& json, CombinedInfo& info) {
    RequireObject(json, "infoResult");
    if (Has(json, "playerProfile"))
        info.playerProfile = json.at("playerProfile").get<PlayerProfileSummary>();
    if (Has(json, "userInventory"))
        info.userInventory = json.at("userInventory").get<std::vector<ItemInstance>>();
    if (Has(json, "userReadOnlyData")) {
        const auto& data = json.at("userReadOnlyData");
        RequireObject(data, "userReadOnlyData");
        // Created before the loop so that {} gives a present but empty map, not an absent one.
        info.userReadOnlyData.emplace();
        for (const auto& [key, record] : data.items())
            info.userReadOnlyData->emplace(key, record.get<UserDataRecord>());
    }
    if (Has(json, "userVirtualCurrency"))
        info.userVirtualCurrency = json.at("userVirtualCurrency").get<VirtualCurrencyBalances>();
    if (Has(json, "playerStatistics"))
        info.playerStatistics = json.at("playerStatistics").get<std::vector<StatisticValue>>();
    // ReadStringMap returns an empty map for a missing key, so without this check absent title
    // data would look present.
    if (Has(json, "titleData"))
        info.titleData = ReadStringMap(json, "titleData");
}

void from_json(const nlohmann::json& json, LoginResult& result) {
    RequireObject(json, "login");
    result.playerId = ReadString(json, "playerId");
    result.sessionTicket = ReadString(json, "sessionTicket");
    // ReadString accepts "", so an empty ticket needs its own refusal.
    if (result.sessionTicket.empty())
        throw RecordError("sessionTicket: empty");
    result.serverTime = ReadOptionalInt<std::int64_t>(json, "serverTime").value_or(0);
    result.ticketExpiresAt = ReadOptionalInt<std::int64_t>(json, "ticketExpiresAt").value_or(0);
    if (Has(json, "newlyCreated")) {
        // Checked by hand so that a wrong type such as 1 raises a RecordError naming the field.
        // Absent or null leaves the flag as it was.
        if (!json.at("newlyCreated").is_boolean())
            throw RecordError("newlyCreated: not a boolean");
        result.newlyCreated = json.at("newlyCreated").get<bool>();
    }
    if (Has(json, "infoResult"))
        result.infoResult = json.at("infoResult").get<CombinedInfo>();
}

}  // namespace backend
