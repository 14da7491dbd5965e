/*
 * Converts the answers of the server scripts, and the rewards and items inside them, between C++
 * structs and JSON. nlohmann/json finds these to_json and from_json overloads by argument type, so
 * nested values and vectors convert through them too. Readers of answers first clear the target,
 * then look for a refusal, and read the success fields only when there is none. Writers mirror
 * this, so a refusal hides any success fields that happen to be set. LoginBonus and GetAdReward
 * differ by carrying a time beside the refusal.
 */
#include "services/backend/api/ScriptAnswers.h"

#include "services/backend/api/RecordJson.h"

namespace backend {

using namespace json_detail;

namespace {

// Starts a script answer: its refusal text, when it is one.
std::optional<std::string> ReadRefusal(const nlohmann::json& json, const char* script) {
    RequireObject(json, script);
    return ReadOptionalString(json, "error");
}

// Tests the shape before converting, so an incomplete reward yields nullopt instead of reaching
// from_json. BalanceChange is not part of the test, since a reward may lack it. Once the shape
// fits, errors from the conversion are passed on to the caller.
std::optional<CurrencyReward> ReadReward(const nlohmann::json& json) {
    const auto it = json.find("reward");
    if (it == json.end() || !it->is_object() || !it->contains("VirtualCurrency") ||
        !it->contains("Balance"))
        return std::nullopt;
    return it->get<CurrencyReward>();
}

// Gives an empty list when Has does not find the key; otherwise each element goes through the
// from_json overload for T, and one bad element fails the whole list.
template <typename T>
std::vector<T> ReadList(const nlohmann::json& json, const char* key) {
    if (!Has(json, key))
        return {};
    return json.at(key).get<std::vector<T>>();
}

}  // namespace

void to_json(nlohmann::json& json, const CurrencyReward& reward) {
    json = {{"VirtualCurrency", reward.virtualCurrency}, {"Balance", reward.balance}};
    // Must follow the assignment above, which replaces the whole JSON value and would drop a key
    // added earlier.
    WriteOptional(json, "BalanceChange", reward.balanceChange);
}

void from_json(const nlohmann::json& json, CurrencyReward& reward) {
    RequireObject(json, "reward");
    reward.virtualCurrency = ReadString(json, "VirtualCurrency");
    reward.balanceChange = ReadOptionalInt<std::int32_t>(json, "BalanceChange");
    reward.balance = ReadInt<std::int32_t>(json, "Balance");
}

void to_json(nlohmann::json& json, const ItemGrantResult& grant) {
    json = {{"ItemId", grant.itemId},
            {"ItemInstanceId", grant.itemInstanceId},
            {"ItemClass", grant.itemClass},
            {"Result", grant.result}};
}

void from_json(const nlohmann::json& json, ItemGrantResult& grant) {
    RequireObject(json, "item grant");
    grant.itemId = ReadString(json, "ItemId");
    grant.itemInstanceId = ReadString(json, "ItemInstanceId");
    grant.itemClass = ReadString(json, "ItemClass");
    // A grant without "Result" counts as successful. When the key is there, only the JSON boolean
    // true passes; 1 or "true" gives false.
    grant.result = !Has(json, "Result") || json.at("Result") == true;
}

void to_json(nlohmann::json& json, const GrantedItem& item) {
    json = {{"ItemId", item.itemId},
            {"ItemInstanceId", item.itemInstanceId},
            {"ItemClass", item.itemClass}};
}

void from_json(const nlohmann::json& json, GrantedItem& item) {
    RequireObject(json, "granted item");
    item.itemId = ReadString(json, "ItemId");
    item.itemInstanceId = ReadString(json, "ItemInstanceId");
    item.itemClass = ReadString(json, "ItemClass");
}

void to_json(nlohmann::json& json, const InitPlayerAnswer& answer) {
    if (answer.error) {
        json = {{"error", *answer.error}};
        return;
    }
    // The doubled inner braces make "result" an object with one key. With single braces the
    // library would build a two-element array from the name and the list.
    json = {{"result", {{"ItemGrantResults", answer.itemGrantResults}}}};
    WriteOptional(json, "gun", answer.gun);
    WriteOptional(json, "cat", answer.cat);
}

void from_json(const nlohmann::json& json, InitPlayerAnswer& answer) {
    // Clearing first keeps values from an earlier read out of a reused answer. If a later read
    // throws, the answer is left partly filled.
    answer = {};
    answer.error = ReadRefusal(json, "InitPlayer answer");
    if (answer.error)
        return;
    // The grants sit one level down, inside "result", while gun and cat are read from the top
    // level.
    const auto& result = Field(json, "result");
    RequireObject(result, "result");
    answer.itemGrantResults = Field(result, "ItemGrantResults").get<std::vector<ItemGrantResult>>();
    answer.gun = ReadOptionalString(json, "gun");
    answer.cat = ReadOptionalString(json, "cat");
}

void to_json(nlohmann::json& json, const UpdateStatsAnswer& answer) {
    if (answer.error)
        json = {{"error", *answer.error}};
    else
        json = {{"statistics", answer.statistics}};
}

void from_json(const nlohmann::json& json, UpdateStatsAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "UpdateStats answer");
    // After a refusal the map stays empty, as the reset left it.
    if (!answer.error)
        answer.statistics = ReadIntMap<std::int32_t>(json, "statistics");
}

void to_json(nlohmann::json& json, const UpdateExpAnswer& answer) {
    if (answer.error) {
        json = {{"error", *answer.error}};
        return;
    }
    json = {{"newLv", answer.newLv}, {"newExp", answer.newExp}, {"rank", answer.rank}};
    // These three may be unset independently of each other; the level, experience and rank above
    // are written on every success.
    WriteOptional(json, "reward", answer.reward);
    WriteOptional(json, "andVer", answer.andVer);
    WriteOptional(json, "iosVer", answer.iosVer);
}

void from_json(const nlohmann::json& json, UpdateExpAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "UpdateExp answer");
    if (answer.error)
        return;
    answer.newLv = ReadInt<std::uint32_t>(json, "newLv");
    answer.newExp = ReadInt<std::uint32_t>(json, "newExp");
    answer.rank = ReadInt<std::int32_t>(json, "rank");
    // A reward of the wrong shape is dropped here without failing the rest of the answer.
    answer.reward = ReadReward(json);
    answer.andVer = ReadOptionalString(json, "andVer");
    answer.iosVer = ReadOptionalString(json, "iosVer");
}

void to_json(nlohmann::json& json, const UpdateReadOnlyDataAnswer& answer) {
    if (answer.error)
        json = {{"error", *answer.error}};
    else
        json = {{"updated", answer.updated}};
}

void from_json(const nlohmann::json& json, UpdateReadOnlyDataAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "UpdateReadOnlyData answer");
    // The list is looked at only on success, so a refusal need not carry "updated".
    if (!answer.error)
        answer.updated = ReadStringList(json, "updated");
}

void to_json(nlohmann::json& json, const PurchaseItemInGoldAnswer& answer) {
    if (answer.error) {
        json = {{"error", *answer.error}};
        return;
    }
    // "VirtualCurrency" is a map from currency to amount here, whereas in CurrencyReward the same
    // key holds a single currency name.
    json = {{"ItemId", answer.itemId},
            {"ItemInstanceId", answer.itemInstanceId},
            {"Price", answer.price},
            {"VirtualCurrency", answer.virtualCurrency}};
}

void from_json(const nlohmann::json& json, PurchaseItemInGoldAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "PurchaseItemInGold answer");
    if (answer.error)
        return;
    answer.itemId = ReadString(json, "ItemId");
    answer.itemInstanceId = ReadString(json, "ItemInstanceId");
    answer.price = ReadInt<std::uint32_t>(json, "Price");
    answer.virtualCurrency = ReadIntMap<std::int32_t>(json, "VirtualCurrency");
}

void to_json(nlohmann::json& json, const UnlockContainerInstanceAnswer& answer) {
    if (answer.error) {
        json = {{"error", *answer.error}};
        return;
    }
    json = {{"UnlockedItemInstanceId", answer.unlockedItemInstanceId},
            {"GrantedItems", answer.grantedItems},
            {"VirtualCurrency", answer.virtualCurrency}};
}

void from_json(const nlohmann::json& json, UnlockContainerInstanceAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "UnlockContainerInstance answer");
    if (answer.error)
        return;
    answer.unlockedItemInstanceId = ReadString(json, "UnlockedItemInstanceId");
    // Goes through ReadList, so an answer without "GrantedItems" reads as a container that gave no
    // items.
    answer.grantedItems = ReadList<GrantedItem>(json, "GrantedItems");
    answer.virtualCurrency = ReadIntMap<std::int32_t>(json, "VirtualCurrency");
}

void to_json(nlohmann::json& json, const LoginBonusAnswer& answer) {
    // Start from an object because each field below is optional; with none of them set the answer
    // is {} and not null.
    json = nlohmann::json::object();
    WriteOptional(json, "error", answer.error);
    WriteOptional(json, "prevSec", answer.prevSec);
    // A reward set beside an error is not written, but prevSec is: a refusal can read {"error":
    // "...", "prevSec": 1000}.
    if (!answer.error)
        WriteOptional(json, "reward", answer.reward);
}

void from_json(const nlohmann::json& json, LoginBonusAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "LoginBonus answer");
    // Read before the refusal is tested, so the time survives a refused bonus. An early return on
    // error, as in other readers, would lose it.
    answer.prevSec = ReadOptionalInt<std::uint64_t>(json, "prevSec");
    if (!answer.error)
        answer.reward = ReadReward(json);
}

void to_json(nlohmann::json& json, const GetAdRewardAnswer& answer) {
    json = nlohmann::json::object();
    WriteOptional(json, "error", answer.error);
    // Written whether or not there is an error, so a refused caller can still learn when to try
    // again.
    WriteOptional(json, "adRewardNextTime", answer.adRewardNextTime);
    if (!answer.error)
        WriteOptional(json, "reward", answer.reward);
}

void from_json(const nlohmann::json& json, GetAdRewardAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "GetAdReward answer");
    // Kept outside the error test for the same reason; only the reward depends on success.
    answer.adRewardNextTime = ReadOptionalInt<std::uint64_t>(json, "adRewardNextTime");
    if (!answer.error)
        answer.reward = ReadReward(json);
}

void to_json(nlohmann::json& json, const CountUpDisconnectAnswer& answer) {
    if (answer.error)
        json = {{"error", *answer.error}};
    else
        json = {{"disconnect", answer.disconnect}};
}

void from_json(const nlohmann::json& json, CountUpDisconnectAnswer& answer) {
    answer = {};
    answer.error = ReadRefusal(json, "CountUpDisconnect answer");
    // On a refusal the count stays 0 from the reset, so check error before using it.
    if (!answer.error)
        answer.disconnect = ReadInt<std::int32_t>(json, "disconnect");
}

}  // namespace backend
