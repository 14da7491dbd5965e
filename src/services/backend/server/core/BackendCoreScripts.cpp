// The named server scripts the game calls. A refusal is part of the script's answer
// ({"error": "…"}), never a transport error, because the game reads it from the result.

#include "services/backend/server/core/BackendCore.h"
#include "services/backend/server/core/Crypto.h"
#include "services/backend/server/core/ServerLog.h"

#include <charconv>
#include <sstream>

namespace backend {
namespace {

using nlohmann::json;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

std::optional<std::int64_t> ParseInt(const std::string& text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

json Refusal(const std::string& message) {
    return json{{"error", message}};
}

const std::vector<std::int64_t>& DefaultExpTable() {
    static const std::vector<std::int64_t> table = {
        0,     20,     60,     120,    200,    300,    420,    560,    720,    900,
        1110,  1350,   1630,   1950,   2310,   2710,   3160,   3660,   4260,   4960,
        5760,  6660,   7660,   8810,   10110,  11610,  13310,  15310,  17610,  20310,
        23410, 27010,  31110,  35810,  41110,  47210,  54110,  61910,  70610,  80410,
        91310, 103410, 116710, 131410, 147510, 165410, 185110, 206810, 230510, 256510};
    return table;
}

std::int64_t LevelOf(const std::vector<std::int64_t>& table, std::int64_t exp) {
    std::int64_t level = 1;
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (table[k] > exp)
            break;
        level = static_cast<std::int64_t>(k) + 1;
    }
    return level;
}

}  // namespace

void BackendCore::RegisterScripts() {
    scripts_["InitPlayer"] = [this](StoreTransaction& tx, const std::string& player, const Params&,
                                    std::optional<ApiError>&) { return InitPlayer(tx, player); };
    // A signed script runs only once its value and hash pass, and the value is used up.
    const auto signedScript = [this](auto work) {
        return [this, work](StoreTransaction& tx, const std::string& player, const Params& params,
                            std::optional<ApiError>&) -> Outcome<json> {
            auto refused = CheckSigned(tx, player, params);
            if (!refused)
                return refused.error();
            if (*refused)
                return Refusal(**refused);
            return work(tx, player, params);
        };
    };
    scripts_["UpdateStats"] =
        signedScript([this](StoreTransaction& tx, const std::string& player, const Params& params) {
            return UpdateStats(tx, player, params.at("value"));
        });
    scripts_["UpdateExp"] =
        signedScript([this](StoreTransaction& tx, const std::string& player, const Params& params) {
            return UpdateExp(tx, player, params.at("value"));
        });
    scripts_["GetAdReward"] =
        signedScript([this](StoreTransaction& tx, const std::string& player, const Params&) {
            return GetAdReward(tx, player);
        });
    scripts_["UpdateReadOnlyData"] = [this](StoreTransaction& tx, const std::string& player,
                                            const Params& params, std::optional<ApiError>&) {
        return UpdateReadOnlyData(tx, player, params);
    };
    scripts_["PurchaseItemInGold"] = [this](StoreTransaction& tx, const std::string& player,
                                            const Params& params, std::optional<ApiError>&) {
        return PurchaseItemInGold(tx, player, params);
    };
    scripts_["UnlockContainerInstance"] = [this](StoreTransaction& tx, const std::string& player,
                                                 const Params& params, std::optional<ApiError>&) {
        return UnlockContainerInstance(tx, player, params);
    };
    scripts_["LoginBonus"] = [this](StoreTransaction& tx, const std::string& player, const Params&,
                                    std::optional<ApiError>&) { return LoginBonus(tx, player); };
    scripts_["CountUpDisconnect"] = [this](StoreTransaction& tx, const std::string& player,
                                           const Params&, std::optional<ApiError>&) {
        return CountUpDisconnect(tx, player);
    };
}

CoreResult<json> BackendCore::RunScript(const std::string& playerId, const std::string& name,
                                        const json& request) {
    return RunScriptFor(&playerId, {}, nullptr, name, request);
}

CoreResult<json> BackendCore::RunScriptWithTicket(const std::string& ticket, const Admission& admit,
                                                  const std::string& name, const json& request) {
    return RunScriptFor(nullptr, ticket, &admit, name, request);
}

CoreResult<json> BackendCore::RunScriptFor(const std::string* playerId, const std::string& ticket,
                                           const Admission* admit, const std::string& name,
                                           const json& request) {
    const auto script = scripts_.find(name);
    Params params;
    std::optional<ApiError> badParams;
    if (request.is_object() && request.contains("parameters") && !request["parameters"].is_null()) {
        const auto& given = request["parameters"];
        if (!given.is_object())
            badParams = ApiError::InvalidParams("parameters must be an object of strings");
        else
            for (const auto& [key, value] : given.items()) {
                if (!value.is_string()) {
                    badParams = ApiError::InvalidParams("parameters must be an object of strings");
                    break;
                }
                params[key] = value.get<std::string>();
            }
    }
    if (script == scripts_.end() || badParams) {
        // A caller still to be authenticated hears of that first, as on every other route.
        if (playerId == nullptr) {
            auto who = Authenticate(ticket);
            if (!who)
                return who.error();
            if (!(*admit)(*who))
                return ApiError::TooManyRequests();
        }
        if (script == scripts_.end())
            return json{
                {"error", {{"name", "CloudScriptNotFound"}, {"message", "No such script"}}}};
        return *badParams;
    }
    if (playerId == nullptr && ticket.empty())
        return ApiError::NotAuthenticated();
    const bool record = request.is_object() && request.value("generatePlayStreamEvent", false);
    std::optional<ApiError> refusal;
    std::optional<bool> admitted;
    // A script that reads the player in one batch takes the lock in that batch itself.
    const bool locksItself = name == "PurchaseItemInGold";
    auto result = store_.Write([&](StoreTransaction& tx) -> Outcome<json> {
        std::string player;
        if (playerId != nullptr) {
            player = *playerId;
        } else {
            auto who = SessionPlayer(tx, ticket, refusal);
            if (!who)
                return who.error();
            player = std::move(*who);
            // Once, even when the transaction is tried again.
            if (!admitted)
                admitted = (*admit)(player);
            if (!*admitted) {
                refusal = ApiError::TooManyRequests();
                return StoreError{StoreFailure::kRefused, refusal->message};
            }
        }
        if (!locksItself) {
            auto locked = tx.LockPlayer(player);
            if (!locked)
                return locked.error();
        }
        auto answer = script->second(tx, player, params, refusal);
        if (!answer)
            return answer;
        if (record) {
            auto logged = tx.AddPlayerEvent(PlayerEvent{
                player, "player_executed_cloudscript",
                json{{"FunctionName", name}, {"Refused", answer->contains("error")}}.dump(),
                Now()});
            if (!logged)
                return logged.error();
        }
        return answer;
    });
    if (!result) {
        if (result.error().kind == StoreFailure::kRefused && refusal)
            return *refusal;
        ServerLog::Error("script " + name + " failed: " + result.error().message);
        return json{
            {"error", {{"name", "CloudScriptAPIRequestError"}, {"message", "The script failed"}}}};
    }
    return json{{"result", *result}};
}

Outcome<std::optional<std::string>> BackendCore::CheckSigned(StoreTransaction& tx,
                                                             const std::string& playerId,
                                                             const Params& params) {
    using Answer = std::optional<std::string>;
    const auto value = params.find("value");
    const auto hash = params.find("hash");
    if (value == params.end() || hash == params.end() || value->second.size() > 1000)
        return Answer("Missing value");
    if (!digest_.Verify(value->second, hash->second))
        return Answer("Invalid hash");
    const auto fields = Split(value->second, ',');
    const auto stamp = fields.empty() ? std::nullopt : ParseInt(fields.back());
    if (!stamp)
        return Answer("Invalid time stamp");
    const auto now = Now();
    if (*stamp < now - settings_.signedValueWindowSeconds ||
        *stamp > now + settings_.signedValueWindowSeconds)
        return Answer("Invalid time stamp");
    auto fresh = tx.UseSignedValue(playerId, value->second, now);
    if (!fresh)
        return fresh.error();
    if (!*fresh)
        return Answer("Value already used");
    return Answer();
}

Outcome<json> BackendCore::InitPlayer(StoreTransaction& tx, const std::string& playerId) {
    const auto now = Now();
    auto inventory = tx.GetInventory(playerId);
    if (!inventory)
        return inventory.error();
    json grants = json::array();
    // Running it again (an account whose set-up was cut short) grants only what is missing.
    for (const auto* itemId : {"gun1", "cat1", "perk1"}) {
        const ItemInstance* owned = nullptr;
        for (const auto& item : *inventory)
            if (item.itemId == itemId)
                owned = &item;
        ItemInstance granted;
        if (owned != nullptr) {
            granted = *owned;
        } else {
            auto item = tx.FindCatalogItem(itemId);
            if (!item)
                return item.error();
            CatalogItem entry;
            if (item->has_value()) {
                entry = **item;
            } else {
                entry.itemId = itemId;
                entry.itemClass = std::string(itemId).substr(0, std::string(itemId).size() - 1);
                entry.displayName = itemId;
            }
            auto made = GrantItem(tx, playerId, entry, std::nullopt, std::nullopt);
            if (!made)
                return made.error();
            granted = *made;
        }
        grants.push_back({{"ItemId", granted.itemId},
                          {"ItemInstanceId", granted.itemInstanceId},
                          {"ItemClass", granted.itemClass},
                          {"Result", true}});
    }
    auto data = tx.GetReadOnlyData(playerId);
    if (!data)
        return data.error();
    std::string gun = "gun1";
    std::string cat = "cat1";
    if (auto it = data->find("cat"); it != data->end() && !it->second.value.empty())
        cat = it->second.value;
    for (const auto& [key, value] : {std::pair{"gun", gun}, std::pair{"cat", cat}}) {
        auto set = tx.SetReadOnlyData(playerId, key, value, now);
        if (!set)
            return set.error();
    }
    return json{{"result", {{"ItemGrantResults", grants}}}, {"gun", gun}, {"cat", cat}};
}

Outcome<json> BackendCore::UpdateStats(StoreTransaction& tx, const std::string& playerId,
                                       const std::string& value) {
    const auto fields = Split(value, ',');
    if (fields.size() != 10)
        return Refusal("Invalid value");
    std::vector<std::int64_t> n;
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        const auto parsed = ParseInt(fields[i]);
        if (!parsed || *parsed < 0 || *parsed > std::numeric_limits<std::int32_t>::max())
            return Refusal("Invalid value");
        n.push_back(*parsed);
    }
    const auto mode = n[0];
    if (mode > 1 || n[4] > 1 || n[5] != 1 || n[1] > 1000 || n[2] > 1000 || n[3] > 1000)
        return Refusal("Invalid value");
    const auto now = Now();
    const std::string prefix = std::to_string(mode);
    const std::vector<std::pair<std::string, std::int64_t>> totals = {
        {"kill", n[1]},
        {"death", n[2]},
        {mode == 0 ? "assist" : "food", n[3]},
        {"win", n[4]},
        {"play", n[5]},
        {prefix + "_win", n[4]},
        {prefix + "_play", n[5]},
        {prefix + "_win_season", n[4]}};
    json updated = json::object();
    for (const auto& [name, delta] : totals) {
        auto total = tx.AddStatistic(playerId, name, seasons_.VersionOf(name, now),
                                     static_cast<std::int32_t>(delta), now);
        if (!total)
            return total.error();
        updated[name] = *total;
    }
    const std::vector<std::pair<std::string, std::int64_t>> rating = {
        {"rating", n[6]}, {"rd", n[7]}, {"volatility", n[8]}};
    for (const auto& [name, number] : rating) {
        auto set = tx.SetStatistic(playerId, name, 0, static_cast<std::int32_t>(number), now);
        if (!set)
            return set.error();
        updated[name] = number;
    }
    return json{{"statistics", updated}};
}

Outcome<std::vector<std::int64_t>> BackendCore::ExpTable(StoreTransaction& tx) {
    auto title = tx.GetTitleData();
    if (!title)
        return title.error();
    const auto it = title->find("expTable");
    if (it == title->end())
        return DefaultExpTable();
    std::vector<std::int64_t> table;
    for (const auto& piece : Split(it->second, ',')) {
        const auto parsed = ParseInt(piece);
        if (!parsed)
            return DefaultExpTable();
        table.push_back(*parsed);
    }
    return table.empty() ? DefaultExpTable() : table;
}

Outcome<json> BackendCore::UpdateExp(StoreTransaction& tx, const std::string& playerId,
                                     const std::string& value) {
    const auto fields = Split(value, ',');
    if (fields.size() != 3)
        return Refusal("Invalid value");
    const auto result = ParseInt(fields[0]);
    const auto humans = ParseInt(fields[1]);
    if (!result || !humans || *result < -1 || *result > 1 || *humans < 1 || *humans > 6)
        return Refusal("Invalid value");
    const auto now = Now();
    auto table = ExpTable(tx);
    if (!table)
        return table.error();
    auto exp = tx.GetStatistic(playerId, "exp", 0);
    auto rank = tx.GetStatistic(playerId, "rank", 0);
    if (!exp || !rank)
        return (!exp ? exp.error() : rank.error());
    const std::int64_t oldExp = exp->value_or(0);
    const std::int64_t oldRank = rank->value_or(0);
    const std::int64_t base = *result == 1    ? settings_.expWinBase
                              : *result == -1 ? settings_.expLossBase
                                              : settings_.expDrawBase;
    const std::int64_t newExp = std::min<std::int64_t>(
        oldExp + base + settings_.expPerHuman * *humans, std::numeric_limits<std::int32_t>::max());
    std::int64_t newRank = oldRank;
    if (*result == 1)
        newRank = std::min<std::int64_t>(oldRank + settings_.rankWin,
                                         std::numeric_limits<std::int32_t>::max());
    else if (*result == -1)
        newRank = std::max<std::int64_t>(oldRank - settings_.rankLoss, 0);
    const auto oldLevel = LevelOf(*table, oldExp);
    const auto newLevel = LevelOf(*table, newExp);
    for (const auto& [name, number] : {std::pair<const char*, std::int64_t>{"exp", newExp},
                                       {"lv", newLevel},
                                       {"rank", newRank}}) {
        auto set = tx.SetStatistic(playerId, name, 0, static_cast<std::int32_t>(number), now);
        if (!set)
            return set.error();
    }
    json answer = {{"newLv", newLevel}, {"newExp", newExp}, {"rank", newRank}};
    if (newLevel > oldLevel && settings_.levelUpReward > 0) {
        const auto change =
            static_cast<std::int32_t>(settings_.levelUpReward * (newLevel - oldLevel));
        auto paid = tx.ChangeBalance(playerId, settings_.levelUpCurrency, change,
                                     "levelup:" + std::to_string(newLevel), now);
        if (!paid)
            return paid.error();
        if (paid->has_value())
            answer["reward"] = {{"VirtualCurrency", settings_.levelUpCurrency},
                                {"BalanceChange", change},
                                {"Balance", **paid}};
    }
    auto title = tx.GetTitleData();
    if (!title)
        return title.error();
    for (const auto* key : {"andVer", "iosVer"})
        if (auto it = title->find(key); it != title->end())
            answer[key] = it->second;
    return answer;
}

Outcome<json> BackendCore::UpdateReadOnlyData(StoreTransaction& tx, const std::string& playerId,
                                              const Params& params) {
    if (params.empty())
        return Refusal("Nothing to update");
    auto inventory = tx.GetInventory(playerId);
    if (!inventory)
        return inventory.error();
    const auto owns = [&](const std::string& itemId, const std::string& itemClass) {
        for (const auto& item : *inventory)
            if (item.itemId == itemId && item.itemClass == itemClass)
                return true;
        return false;
    };
    bool secondSlot = false;
    for (const auto& item : *inventory)
        if (item.itemId == "otherPerkSlot")
            secondSlot = true;
    for (const auto& [key, value] : params) {
        if (key == "gun" || key == "cat") {
            if (!owns(value, key))
                return Refusal("Item not owned: " + key);
        } else if (key == "deco") {
            if (!value.empty() && !owns(value, key))
                return Refusal("Item not owned: " + key);
        } else if (key == "perks") {
            if (value.size() > (secondSlot ? 2u : 1u))
                return Refusal("Too many perks");
            for (const char digit : value)
                if (digit < '1' || digit > '7' || !owns(std::string("perk") + digit, "perk"))
                    return Refusal("Item not owned: perks");
        } else {
            return Refusal("Key not writable: " + key);
        }
    }
    const auto now = Now();
    json written = json::array();
    for (const auto& [key, value] : params) {
        auto set = tx.SetReadOnlyData(playerId, key, value, now);
        if (!set)
            return set.error();
        written.push_back(key);
    }
    return json{{"updated", written}};
}

Outcome<json> BackendCore::PurchaseItemInGold(StoreTransaction& tx, const std::string& playerId,
                                              const Params& params) {
    const auto itemIt = params.find("ItemId");
    const auto priceIt = params.find("Price");
    // RunScript leaves the player lock to this script.
    if (itemIt == params.end() || priceIt == params.end()) {
        auto locked = tx.LockPlayer(playerId);
        if (!locked)
            return locked.error();
        return Refusal("Missing parameters");
    }
    const auto price = ParseInt(priceIt->second);
    // Everything the checks below read, in one batch; it also makes the cached store and catalog
    // reads free.
    PlayerHoldings::Parts parts;
    parts.inventory = true;
    parts.balances = true;
    parts.statistics = {"lv", "totalGO"};
    auto holdings = tx.LockAndReadHoldings(playerId, parts);
    if (!holdings)
        return holdings.error();
    auto found = tx.FindStoreItem("default", itemIt->second);
    if (!found)
        return found.error();
    const auto& offer = *found;
    if (!offer || !offer->virtualCurrencyPrices.contains("GO"))
        return Refusal("Not for sale");
    const std::int64_t cost = offer->virtualCurrencyPrices.at("GO");
    // The store's own price decides; a client that shows another price is refused.
    if (!price || *price != cost)
        return Refusal("Price mismatch");
    auto item = tx.FindCatalogItem(itemIt->second);
    if (!item)
        return item.error();
    if (!item->has_value())
        return Refusal("Not for sale");
    const auto& inventory = *holdings->inventory;
    if (!(*item)->usageCount)
        for (const auto& owned : inventory)
            if (owned.itemId == itemIt->second)
                return Refusal("Already owned");
    if (LevelLocked(*offer, *holdings->statistics))
        return Refusal("Level too low");
    auto& balances = holdings->balances->balances;
    const std::int64_t free = balances["FG"];
    const std::int64_t bought = balances["GO"];
    if (free + bought < cost)
        return Refusal("Short of gold");
    const auto now = Now();
    const std::int64_t fromFree = std::min(free, cost);
    const std::int64_t fromBought = cost - fromFree;
    json after = {{"FG", free}, {"GO", bought}};
    for (const auto& [code, amount] :
         {std::pair<const char*, std::int64_t>{"FG", fromFree}, {"GO", fromBought}}) {
        if (amount == 0)
            continue;
        auto paid = tx.ChangeBalance(playerId, code, -static_cast<std::int32_t>(amount),
                                     "purchase:" + itemIt->second, now);
        if (!paid)
            return paid.error();
        if (!paid->has_value())
            return StoreError{StoreFailure::kBusy, "balance changed under the purchase"};
        after[code] = **paid;
    }
    auto granted =
        GrantItem(tx, playerId, **item, "GO", static_cast<std::uint32_t>(cost), &inventory);
    if (!granted)
        return granted.error();
    return json{{"ItemId", granted->itemId},
                {"ItemInstanceId", granted->itemInstanceId},
                {"Price", cost},
                {"VirtualCurrency", after}};
}

Outcome<json> BackendCore::UnlockContainerInstance(StoreTransaction& tx,
                                                   const std::string& playerId,
                                                   const Params& params) {
    const auto id = params.find("containerID");
    if (id == params.end())
        return Refusal("Missing containerID");
    auto instance = tx.FindItemInstance(playerId, id->second);
    if (!instance)
        return instance.error();
    if (!instance->has_value())
        return Refusal("Container not found");
    auto item = tx.FindCatalogItem((*instance)->itemId);
    if (!item)
        return item.error();
    if (!item->has_value() || !(*item)->container)
        return Refusal("Not a container");
    const auto now = Now();
    auto removed = tx.RemoveItem(playerId, id->second);
    if (!removed)
        return removed.error();
    if (!*removed)
        return Refusal("Container not found");
    json items = json::array();
    for (const auto& contentId : (*item)->container->itemContents) {
        auto content = tx.FindCatalogItem(contentId);
        if (!content)
            return content.error();
        if (!content->has_value())
            continue;
        auto granted = GrantItem(tx, playerId, **content, std::nullopt, std::nullopt);
        if (!granted)
            return granted.error();
        items.push_back({{"ItemId", granted->itemId},
                         {"ItemInstanceId", granted->itemInstanceId},
                         {"ItemClass", granted->itemClass}});
    }
    json currencies = json::object();
    for (const auto& [code, amount] : (*item)->container->virtualCurrencyContents) {
        auto paid = tx.ChangeBalance(playerId, code, static_cast<std::int32_t>(amount),
                                     "container:" + (*instance)->itemId, now);
        if (!paid)
            return paid.error();
        if (paid->has_value())
            currencies[code] = amount;
    }
    return json{{"UnlockedItemInstanceId", id->second},
                {"GrantedItems", items},
                {"VirtualCurrency", currencies}};
}

Outcome<json> BackendCore::LoginBonus(StoreTransaction& tx, const std::string& playerId) {
    const auto now = Now();
    auto last = tx.GetCounter(playerId, "loginBonusAt");
    if (!last)
        return last.error();
    if (last->has_value() && now - **last < settings_.loginBonusPeriodSeconds)
        return json{{"prevSec", **last}, {"error", "Already received"}};
    auto paid = tx.ChangeBalance(playerId, settings_.loginBonusCurrency, settings_.loginBonusAmount,
                                 "login-bonus", now);
    if (!paid)
        return paid.error();
    if (!paid->has_value())
        return json{{"prevSec", last->value_or(0)}, {"error", "Balance limit reached"}};
    auto set = tx.SetCounter(playerId, "loginBonusAt", now);
    if (!set)
        return set.error();
    return json{{"prevSec", now},
                {"reward",
                 {{"VirtualCurrency", settings_.loginBonusCurrency},
                  {"BalanceChange", settings_.loginBonusAmount},
                  {"Balance", **paid}}}};
}

Outcome<json> BackendCore::GetAdReward(StoreTransaction& tx, const std::string& playerId) {
    const auto now = Now();
    auto next = tx.GetStatistic(playerId, "adRewardNextTime", 0);
    if (!next)
        return next.error();
    if (next->has_value() && now < **next)
        return json{{"error", "Too early"}, {"adRewardNextTime", **next}};
    auto paid = tx.ChangeBalance(playerId, settings_.adRewardCurrency, settings_.adRewardAmount,
                                 "ad-reward", now);
    if (!paid)
        return paid.error();
    const auto nextTime = now + settings_.adRewardPeriodSeconds;
    auto set =
        tx.SetStatistic(playerId, "adRewardNextTime", 0, static_cast<std::int32_t>(nextTime), now);
    if (!set)
        return set.error();
    json answer = {{"adRewardNextTime", nextTime}};
    if (paid->has_value())
        answer["reward"] = {{"VirtualCurrency", settings_.adRewardCurrency},
                            {"BalanceChange", settings_.adRewardAmount},
                            {"Balance", **paid}};
    return answer;
}

Outcome<json> BackendCore::CountUpDisconnect(StoreTransaction& tx, const std::string& playerId) {
    auto count = tx.AddStatistic(playerId, "disconnect", 0, 1, Now());
    if (!count)
        return count.error();
    return json{{"disconnect", *count}};
}

}  // namespace backend
