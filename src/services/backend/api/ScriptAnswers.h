#pragma once
// The function results of the named server scripts (POST /v1/scripts/{name}), one type per
// script, each naming its script. The server writes them and the game reads them through
// these types only.
//
// Every result may be a refusal: `error` holds its text ({"error": "Short of gold"}) and the
// rest of the answer is then absent, except what a script sends beside a refusal (LoginBonus's
// prevSec, GetAdReward's adRewardNextTime). A refusal changes nothing on the server.
//
// Contents: CurrencyReward, InitPlayerAnswer, UpdateStatsAnswer, UpdateExpAnswer,
// UpdateReadOnlyDataAnswer, PurchaseItemInGoldAnswer, UnlockContainerInstanceAnswer,
// LoginBonusAnswer, GetAdRewardAnswer, CountUpDisconnectAnswer.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace backend {

// A payment made by a script: the currency, what it added and the balance after it. Read
// from the wire, a "reward" that is not an object with "VirtualCurrency" and "Balance" counts
// as no reward.
struct CurrencyReward {
    std::string virtualCurrency;
    std::optional<std::int32_t> balanceChange;
    std::int32_t balance = 0;

    bool operator==(const CurrencyReward&) const = default;
};

// One item the new-player set-up granted (or found already granted).
struct ItemGrantResult {
    std::string itemId;
    std::string itemInstanceId;
    std::string itemClass;
    bool result = true;

    bool operator==(const ItemGrantResult&) const = default;
};

struct InitPlayerAnswer {
    static constexpr const char* kFunctionName = "InitPlayer";
    std::optional<std::string> error;
    // {"result": {"ItemGrantResults": […]}} on the wire.
    std::vector<ItemGrantResult> itemGrantResults;
    std::optional<std::string> gun;
    std::optional<std::string> cat;

    bool operator==(const InitPlayerAnswer&) const = default;
};

struct UpdateStatsAnswer {
    static constexpr const char* kFunctionName = "UpdateStats";
    std::optional<std::string> error;
    // Each statistic written and its new value.
    std::map<std::string, std::int32_t> statistics;

    bool operator==(const UpdateStatsAnswer&) const = default;
};

struct UpdateExpAnswer {
    static constexpr const char* kFunctionName = "UpdateExp";
    std::optional<std::string> error;
    std::uint32_t newLv = 0;
    std::uint32_t newExp = 0;
    std::int32_t rank = 0;
    // The level-up payment.
    std::optional<CurrencyReward> reward;
    // The newest app versions, from title data.
    std::optional<std::string> andVer;
    std::optional<std::string> iosVer;

    bool operator==(const UpdateExpAnswer&) const = default;
};

struct UpdateReadOnlyDataAnswer {
    static constexpr const char* kFunctionName = "UpdateReadOnlyData";
    std::optional<std::string> error;
    std::vector<std::string> updated;

    bool operator==(const UpdateReadOnlyDataAnswer&) const = default;
};

struct PurchaseItemInGoldAnswer {
    static constexpr const char* kFunctionName = "PurchaseItemInGold";
    std::optional<std::string> error;
    std::string itemId;
    std::string itemInstanceId;
    std::uint32_t price = 0;
    // The balances of "FG" and "GO" after paying.
    std::map<std::string, std::int32_t> virtualCurrency;

    bool operator==(const PurchaseItemInGoldAnswer&) const = default;
};

// An item a container held.
struct GrantedItem {
    std::string itemId;
    std::string itemInstanceId;
    std::string itemClass;

    bool operator==(const GrantedItem&) const = default;
};

struct UnlockContainerInstanceAnswer {
    static constexpr const char* kFunctionName = "UnlockContainerInstance";
    std::optional<std::string> error;
    std::string unlockedItemInstanceId;
    std::vector<GrantedItem> grantedItems;
    // The amounts granted (not balances), by currency.
    std::map<std::string, std::int32_t> virtualCurrency;

    bool operator==(const UnlockContainerInstanceAnswer&) const = default;
};

struct LoginBonusAnswer {
    static constexpr const char* kFunctionName = "LoginBonus";
    std::optional<std::string> error;
    // Unix seconds of the last bonus received; also beside a refusal.
    std::optional<std::uint64_t> prevSec;
    std::optional<CurrencyReward> reward;

    bool operator==(const LoginBonusAnswer&) const = default;
};

struct GetAdRewardAnswer {
    static constexpr const char* kFunctionName = "GetAdReward";
    std::optional<std::string> error;
    std::optional<CurrencyReward> reward;
    // Unix seconds from which the next reward is paid; also beside a refusal.
    std::optional<std::uint64_t> adRewardNextTime;

    bool operator==(const GetAdRewardAnswer&) const = default;
};

struct CountUpDisconnectAnswer {
    static constexpr const char* kFunctionName = "CountUpDisconnect";
    std::optional<std::string> error;
    std::int32_t disconnect = 0;

    bool operator==(const CountUpDisconnectAnswer&) const = default;
};

// The refusal of a script, in that script's answer type.
template <typename Answer>
Answer ScriptRefusal(std::string text) {
    Answer answer;
    answer.error = std::move(text);
    return answer;
}

void to_json(nlohmann::json& json, const CurrencyReward& reward);
void from_json(const nlohmann::json& json, CurrencyReward& reward);
void to_json(nlohmann::json& json, const ItemGrantResult& grant);
void from_json(const nlohmann::json& json, ItemGrantResult& grant);
void to_json(nlohmann::json& json, const GrantedItem& item);
void from_json(const nlohmann::json& json, GrantedItem& item);
void to_json(nlohmann::json& json, const InitPlayerAnswer& answer);
void from_json(const nlohmann::json& json, InitPlayerAnswer& answer);
void to_json(nlohmann::json& json, const UpdateStatsAnswer& answer);
void from_json(const nlohmann::json& json, UpdateStatsAnswer& answer);
void to_json(nlohmann::json& json, const UpdateExpAnswer& answer);
void from_json(const nlohmann::json& json, UpdateExpAnswer& answer);
void to_json(nlohmann::json& json, const UpdateReadOnlyDataAnswer& answer);
void from_json(const nlohmann::json& json, UpdateReadOnlyDataAnswer& answer);
void to_json(nlohmann::json& json, const PurchaseItemInGoldAnswer& answer);
void from_json(const nlohmann::json& json, PurchaseItemInGoldAnswer& answer);
void to_json(nlohmann::json& json, const UnlockContainerInstanceAnswer& answer);
void from_json(const nlohmann::json& json, UnlockContainerInstanceAnswer& answer);
void to_json(nlohmann::json& json, const LoginBonusAnswer& answer);
void from_json(const nlohmann::json& json, LoginBonusAnswer& answer);
void to_json(nlohmann::json& json, const GetAdRewardAnswer& answer);
void from_json(const nlohmann::json& json, GetAdRewardAnswer& answer);
void to_json(nlohmann::json& json, const CountUpDisconnectAnswer& answer);
void from_json(const nlohmann::json& json, CountUpDisconnectAnswer& answer);

}  // namespace backend
