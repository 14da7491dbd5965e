// The named server scripts the game calls. A refusal is part of the script's answer
// ({"error": "…"}), never a transport error, because the game reads it from the result; it
// rolls the script's transaction back, so a refused call changes nothing.

#include "services/backend/api/ExperienceTable.h"
#include "services/backend/server/core/BackendCore.h"
#include "services/backend/server/core/Crypto.h"
#include "services/backend/server/core/ServerLog.h"

#include <charconv>
#include <sstream>

namespace backend {
namespace {

using nlohmann::json;

// Empty fields are kept, so a field count can be trusted to mean positions. An empty text gives no
// fields at all, and callers must allow for that before taking the last one.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // std::getline reports no empty last field when the text ends with the separator, so it is
    // added by hand. "1,2," gives "1" and "2" from the loop and "" from here: three fields, not
    // two.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// Accepts a whole decimal number only, with an optional minus. "12x" stops before the end, " 12"
// and "+12" do not start with a digit or minus, and a number beyond 64 bits sets ec; each of these
// gives nullopt, never a partial value.
std::optional<std::int64_t> ParseInt(const std::string& text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace

// Stores a typed script under its answer's kFunctionName, behind a wrapper that turns the answer
// into JSON, so that RunScriptFor can call scripts of different answer types alike. Registering a
// second script for the same name would replace the first.
template <typename Answer, typename Work>
void BackendCore::Register(Work work) {
    scripts_[Answer::kFunctionName] = [work](StoreTransaction& tx, const std::string& player,
                                             const Params& params) -> ScriptStep<json> {
        ScriptStep<Answer> step = work(tx, player, params);
        // The three outcomes stay apart: a refusal travels on as JSON and becomes the script's
        // answer, while a store error keeps its own type and becomes an execution error. The
        // refusal is taken first, so that error() below is read only for a failure of the store.
        if (step.refused())
            return Refused{json(step.refusal())};
        if (!step)
            return step.error();
        return json(*step);
    };
}

// A signed script runs only once its value and hash pass, and the value is used up.
template <typename Answer, typename Work>
void BackendCore::RegisterSigned(Work work) {
    Register<Answer>([this, work](StoreTransaction& tx, const std::string& player,
                                  const Params& params) -> ScriptStep<Answer> {
        // The check runs in the script's own transaction. If the script then refuses, the rollback
        // also takes back the use of the value; if it succeeds, the use and the script's changes
        // are committed together.
        auto refused = CheckSigned(tx, player, params);
        if (!refused)
            return refused.error();
        // The outer result says whether the store worked, the inner optional whether the value was
        // refused, hence the two dereferences to reach the text.
        if (*refused)
            return Refused{ScriptRefusal<Answer>(**refused)};
        return work(tx, player, params);
    });
}

// Three scripts need a signed value: match statistics, experience and the ad reward. The others
// are registered plainly and rely on the checks in their own bodies. The lambdas hold this, so the
// registry must not be used beyond the life of its BackendCore.
void BackendCore::RegisterScripts() {
    Register<InitPlayerAnswer>([this](StoreTransaction& tx, const std::string& player,
                                      const Params&) { return InitPlayer(tx, player); });
    RegisterSigned<UpdateStatsAnswer>(
        [this](StoreTransaction& tx, const std::string& player, const Params& params) {
            // The at() cannot throw here, because CheckSigned has already refused a call without
            // "value". A script registered with plain Register has no such guarantee and must look
            // its parameters up with find.
            return UpdateStats(tx, player, params.at("value"));
        });
    RegisterSigned<UpdateExpAnswer>(
        [this](StoreTransaction& tx, const std::string& player, const Params& params) {
            return UpdateExp(tx, player, params.at("value"));
        });
    // The signed value only admits the call; its content beyond the time stamp is not used, since
    // the reward comes from the settings.
    RegisterSigned<GetAdRewardAnswer>([this](StoreTransaction& tx, const std::string& player,
                                             const Params&) { return GetAdReward(tx, player); });
    Register<UpdateReadOnlyDataAnswer>(
        [this](StoreTransaction& tx, const std::string& player, const Params& params) {
            return UpdateReadOnlyData(tx, player, params);
        });
    Register<PurchaseItemInGoldAnswer>(
        [this](StoreTransaction& tx, const std::string& player, const Params& params) {
            return PurchaseItemInGold(tx, player, params);
        });
    Register<UnlockContainerInstanceAnswer>(
        [this](StoreTransaction& tx, const std::string& player, const Params& params) {
            return UnlockContainerInstance(tx, player, params);
        });
    Register<LoginBonusAnswer>([this](StoreTransaction& tx, const std::string& player,
                                      const Params&) { return LoginBonus(tx, player); });
    Register<CountUpDisconnectAnswer>(
        [this](StoreTransaction& tx, const std::string& player, const Params&) {
            return CountUpDisconnect(tx, player);
        });
}

CoreResult<ScriptResult> BackendCore::RunScript(const std::string& playerId,
                                                const std::string& name,
                                                const ScriptRequest& request) {
    return RunScriptFor(&playerId, {}, nullptr, name, request);
}

CoreResult<ScriptResult> BackendCore::RunScriptWithTicket(const std::string& ticket,
                                                          const Admission& admit,
                                                          const std::string& name,
                                                          const ScriptRequest& request) {
    return RunScriptFor(nullptr, ticket, &admit, name, request);
}

// Runs one script in one write transaction: find the caller, ask for admission, lock the player,
// run the script, record the event. Failures of the caller come back as an ApiError, whereas a
// refusal or a failure of the script comes back inside a ScriptResult, which the caller of this
// method sees as success.
CoreResult<ScriptResult> BackendCore::RunScriptFor(const std::string* playerId,
                                                   const std::string& ticket,
                                                   const Admission* admit, const std::string& name,
                                                   const ScriptRequest& request) {
    const auto script = scripts_.find(name);
    if (script == scripts_.end()) {
        // A caller still to be authenticated hears of that first, as on every other route.
        if (playerId == nullptr) {
            auto who = Authenticate(ticket);
            if (!who)
                return who.error();
            if (!(*admit)(*who))
                return ApiError::TooManyRequests();
        }
        return ScriptResult{name, std::nullopt,
                            ScriptExecutionError{"CloudScriptNotFound", "No such script"}};
    }
    // An empty ticket cannot name a session, so it is refused before a transaction is opened.
    if (playerId == nullptr && ticket.empty())
        return ApiError::NotAuthenticated();
    const Params& params = request.functionParameter;
    // A refusal of the caller (session, rate) ends the call; a refusal of the script is its
    // answer. Either rolls the transaction back.
    struct Ended {
        std::optional<ApiError> error;
        json answer;
    };
    // Lives outside the transaction's lambda so that it outlasts a retry. The session is looked up
    // again on each attempt, but admit is asked once, or one call would count several times
    // against the player's rate.
    std::optional<bool> admitted;
    // Filled in by the transaction and read through the reference in recordEvent, also after a
    // rollback. That is why it is declared out here and why recordEvent must not be called before
    // the player is known.
    std::string player;
    // A script that reads the player in one batch takes the lock in that batch itself.
    const bool locksItself = name == PurchaseItemInGoldAnswer::kFunctionName;
    const auto recordEvent = [&](StoreTransaction& tx, bool refused) {
        return tx.AddPlayerEvent(
            PlayerEvent{player, "player_executed_cloudscript",
                        json{{"FunctionName", name}, {"Refused", refused}}.dump(), Now()});
    };
    // The store may run this lambda more than once, so it should change nothing outside the
    // transaction that a second run could not simply overwrite.
    auto result = store_.Write([&](StoreTransaction& tx) -> Step<json, Ended> {
        if (playerId != nullptr) {
            player = *playerId;
        } else {
            auto who = SessionPlayer(tx, ticket);
            if (who.refused())
                return Refused{Ended{who.refusal(), {}}};
            if (!who)
                return who.error();
            player = std::move(*who);
            // Once, even when the transaction is tried again.
            if (!admitted)
                admitted = (*admit)(player);
            if (!*admitted)
                return Refused{Ended{ApiError::TooManyRequests(), {}}};
        }
        // The lock comes before the script's first read, so two calls for one player cannot both
        // pass a check on the same old balance, inventory or cooldown. A script exempted through
        // locksItself has to take the lock before it reads.
        if (!locksItself) {
            auto locked = tx.LockPlayer(player);
            if (!locked)
                return locked.error();
        }
        auto answer = script->second(tx, player, params);
        if (answer.refused())
            return Refused{Ended{std::nullopt, std::move(answer.refusal())}};
        if (!answer)
            return answer.error();
        // Written in the same transaction as the script's changes: a successful call is never
        // recorded without its effects, and if the event cannot be stored the whole call fails.
        if (request.generatePlayStreamEvent) {
            auto logged = recordEvent(tx, false);
            if (!logged)
                return logged.error();
        }
        return std::move(*answer);
    });
    // Ended carries either an error for the caller or the script's refusal. The error is looked at
    // first, because in that case answer is only an empty JSON value.
    if (result.refused()) {
        Ended& ended = result.refusal();
        if (ended.error)
            return *ended.error;
        // The refused call is still in the player's event stream, after the rollback.
        if (request.generatePlayStreamEvent) {
            // This needs a transaction of its own, as the first one was rolled back with
            // everything written in it. A failure here is only logged: the refusal is already
            // decided and the player still gets it.
            auto logged = store_.Write([&](StoreTransaction& tx) { return recordEvent(tx, true); });
            if (!logged)
                ServerLog::Warn("script " + name +
                                ": event not recorded: " + logged.error().message);
        }
        return ScriptResult{name, std::move(ended.answer), std::nullopt};
    }
    if (!result) {
        // The store's message goes to the log only; the client gets a fixed text that shows
        // nothing of the database.
        ServerLog::Error("script " + name + " failed: " + result.error().message);
        return ScriptResult{
            name, std::nullopt,
            ScriptExecutionError{"CloudScriptAPIRequestError", "The script failed"}};
    }
    return ScriptResult{name, std::move(*result), std::nullopt};
}

// Returns an empty optional for an acceptable value and a refusal text otherwise; the error side
// is kept for store failures. The order matters: size, then hash, then time stamp, then single
// use, so nothing is written for a value that fails an earlier check.
Outcome<std::optional<std::string>> BackendCore::CheckSigned(StoreTransaction& tx,
                                                             const std::string& playerId,
                                                             const Params& params) {
    using Answer = std::optional<std::string>;
    const auto value = params.find("value");
    const auto hash = params.find("hash");
    // The size limit comes before the hash is computed, which bounds the work and the length of
    // what UseSignedValue is given.
    if (value == params.end() || hash == params.end() || value->second.size() > 1000)
        return Answer("Missing value");
    if (!digest_.Verify(value->second, hash->second))
        return Answer("Invalid hash");
    const auto fields = Split(value->second, ',');
    // The time stamp is the last field, whatever the script puts before it. A value ending in a
    // comma has an empty last field and is refused, as ParseInt does not take an empty text.
    const auto stamp = fields.empty() ? std::nullopt : ParseInt(fields.back());
    if (!stamp)
        return Answer("Invalid time stamp");
    const auto now = Now();
    // Both ends are included: with now at 1000 and a window of 300, stamps from 700 to 1300 pass.
    // The lower bound is also what lets Prune forget old values, since a value outside the window
    // is refused here without looking at whether it was used.
    if (*stamp < now - settings_.signedValueWindowSeconds ||
        *stamp > now + settings_.signedValueWindowSeconds)
        return Answer("Invalid time stamp");
    // Checks and marks the value in one step for this player; false means it was seen before.
    auto fresh = tx.UseSignedValue(playerId, value->second, now);
    if (!fresh)
        return fresh.error();
    if (!*fresh)
        return Answer("Value already used");
    return Answer();
}

BackendCore::ScriptStep<InitPlayerAnswer> BackendCore::InitPlayer(StoreTransaction& tx,
                                                                  const std::string& playerId) {
    const auto now = Now();
    auto inventory = tx.GetInventory(playerId);
    if (!inventory)
        return inventory.error();
    InitPlayerAnswer answer;
    // Running it again (an account whose set-up was cut short) grants only what is missing.
    for (const auto* itemId : {"gun1", "cat1", "perk1"}) {
        const ItemInstance* owned = nullptr;
        // Without a break, the last matching instance wins when the player holds several of the
        // same item.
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
            // A starter item missing from the catalog is still granted, from an entry made up
            // here. Its class is the id without the last character, so "perk1" becomes class
            // "perk"; a starter id with two digits, such as "gun10", would give the wrong class
            // "gun1".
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
        // Items already owned are listed as granted too, so the answer is the same shape on a
        // first and on a repeated run.
        answer.itemGrantResults.push_back(
            {granted.itemId, granted.itemInstanceId, granted.itemClass, true});
    }
    auto data = tx.GetReadOnlyData(playerId);
    if (!data)
        return data.error();
    std::string gun = "gun1";
    std::string cat = "cat1";
    // An equipped cat that is stored and not empty is kept; a missing or empty entry falls back to
    // the starter.
    if (auto it = data->find("cat"); it != data->end() && !it->second.value.empty())
        cat = it->second.value;
    for (const auto& [key, value] : {std::pair{"gun", gun}, std::pair{"cat", cat}}) {
        auto set = tx.SetReadOnlyData(playerId, key, value, now);
        if (!set)
            return set.error();
    }
    answer.gun = gun;
    answer.cat = cat;
    return answer;
}

// Takes nine numbers and the time stamp. "0,5,3,2,1,1,1500,80,6,<stamp>" adds 5 to kill, 3 to
// death, 2 to assist, and 1 each to win, play, 0_win, 0_play and 0_win_season, then sets rating to
// 1500, rd to 80 and volatility to 6. With a first field of 1, the third count goes to food and
// the prefixed names start with 1_.
BackendCore::ScriptStep<UpdateStatsAnswer> BackendCore::UpdateStats(StoreTransaction& tx,
                                                                    const std::string& playerId,
                                                                    const std::string& value) {
    const auto fields = Split(value, ',');
    if (fields.size() != 10)
        return Refused{ScriptRefusal<UpdateStatsAnswer>("Invalid value")};
    std::vector<std::int64_t> n;
    // Stops one short of the end, because the last field is the time stamp that CheckSigned has
    // already read. The int32 limit inside makes the casts further down lossless.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        const auto parsed = ParseInt(fields[i]);
        if (!parsed || *parsed < 0 || *parsed > std::numeric_limits<std::int32_t>::max())
            return Refused{ScriptRefusal<UpdateStatsAnswer>("Invalid value")};
        n.push_back(*parsed);
    }
    const auto mode = n[0];
    // One call reports exactly one match: play must be 1, win 0 or 1, and the three counts at most
    // 1000. This caps what a single value can add to the totals.
    if (mode > 1 || n[4] > 1 || n[5] != 1 || n[1] > 1000 || n[2] > 1000 || n[3] > 1000)
        return Refused{ScriptRefusal<UpdateStatsAnswer>("Invalid value")};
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
    UpdateStatsAnswer answer;
    auto& updated = answer.statistics;
    for (const auto& [name, delta] : totals) {
        // Totals are added to the version that the season clock gives for the name at this moment,
        // so a seasonal statistic starts afresh in a new version without being reset.
        auto total = tx.AddStatistic(playerId, name, seasons_.VersionOf(name, now),
                                     static_cast<std::int32_t>(delta), now);
        if (!total)
            return total.error();
        updated[name] = *total;
    }
    const std::vector<std::pair<std::string, std::int64_t>> rating = {
        {"rating", n[6]}, {"rd", n[7]}, {"volatility", n[8]}};
    // These three are absolute values that replace the stored ones, always in version 0, unlike
    // the totals above, which grow by a difference.
    for (const auto& [name, number] : rating) {
        auto set = tx.SetStatistic(playerId, name, 0, static_cast<std::int32_t>(number), now);
        if (!set)
            return set.error();
        updated[name] = static_cast<std::int32_t>(number);
    }
    return answer;
}

// The table comes from title data, so it can be changed without a new build; the built-in default
// serves only when the key is absent.
Outcome<std::vector<std::int32_t>> BackendCore::ExpTable(StoreTransaction& tx) {
    auto title = tx.GetTitleData();
    if (!title)
        return title.error();
    const auto it = title->find(ExperienceTable::kTitleDataKey);
    if (it == title->end())
        return ExperienceTable::Default();
    return ExperienceTable::Parse(it->second);
}

BackendCore::ScriptStep<UpdateExpAnswer> BackendCore::UpdateExp(StoreTransaction& tx,
                                                                const std::string& playerId,
                                                                const std::string& value) {
    const auto fields = Split(value, ',');
    if (fields.size() != 3)
        return Refused{ScriptRefusal<UpdateExpAnswer>("Invalid value")};
    const auto result = ParseInt(fields[0]);
    const auto humans = ParseInt(fields[1]);
    // The first field is 1 for a win, 0 for a draw and -1 for a loss; the second must be from 1 to
    // 6. "1,4,<stamp>" is a win with 4 humans.
    if (!result || !humans || *result < -1 || *result > 1 || *humans < 1 || *humans > 6)
        return Refused{ScriptRefusal<UpdateExpAnswer>("Invalid value")};
    const auto now = Now();
    auto table = ExpTable(tx);
    if (!table)
        return table.error();
    auto exp = tx.GetStatistic(playerId, "exp", 0);
    auto rank = tx.GetStatistic(playerId, "rank", 0);
    if (!exp || !rank)
        return (!exp ? exp.error() : rank.error());
    // A missing or negative stored value counts as 0. The level lookup casts to unsigned, where a
    // negative number would turn into a huge one and give a wrong level.
    const std::int64_t oldExp = std::max<std::int32_t>(exp->value_or(0), 0);
    const std::int64_t oldRank = rank->value_or(0);
    const std::int64_t base = *result == 1    ? settings_.expWinBase
                              : *result == -1 ? settings_.expLossBase
                                              : settings_.expDrawBase;
    // With expWinBase 50 and expPerHuman 10, a win with 4 humans adds 50 + 10 * 4 = 90. The sum is
    // made in 64 bits and then capped, so a player near the int32 limit stays there and does not
    // wrap around.
    const std::int64_t newExp = std::min<std::int64_t>(
        oldExp + base + settings_.expPerHuman * *humans, std::numeric_limits<std::int32_t>::max());
    // A draw leaves the rank as it was; a loss stops at 0, so with rankLoss 10 a rank of 4 becomes
    // 0, not -6.
    std::int64_t newRank = oldRank;
    if (*result == 1)
        newRank = std::min<std::int64_t>(oldRank + settings_.rankWin,
                                         std::numeric_limits<std::int32_t>::max());
    else if (*result == -1)
        newRank = std::max<std::int64_t>(oldRank - settings_.rankLoss, 0);
    // The old level is worked out from the old experience, not read from the stored "lv". Both
    // levels thus use the same table, and a change of the table between matches does not by itself
    // pay a level-up reward.
    const std::int64_t oldLevel =
        ExperienceTable::LevelOf(*table, static_cast<std::uint64_t>(oldExp));
    const std::int64_t newLevel =
        ExperienceTable::LevelOf(*table, static_cast<std::uint64_t>(newExp));
    for (const auto& [name, number] : {std::pair<const char*, std::int64_t>{"exp", newExp},
                                       {"lv", newLevel},
                                       {"rank", newRank}}) {
        auto set = tx.SetStatistic(playerId, name, 0, static_cast<std::int32_t>(number), now);
        if (!set)
            return set.error();
    }
    UpdateExpAnswer answer;
    answer.newLv = static_cast<std::uint32_t>(newLevel);
    answer.newExp = static_cast<std::uint32_t>(newExp);
    answer.rank = static_cast<std::int32_t>(newRank);
    // The reward counts levels, not calls: going from level 3 to 5 with levelUpReward 100 pays 200
    // in one change.
    if (newLevel > oldLevel && settings_.levelUpReward > 0) {
        const auto change =
            static_cast<std::int32_t>(settings_.levelUpReward * (newLevel - oldLevel));
        auto paid = tx.ChangeBalance(playerId, settings_.levelUpCurrency, change,
                                     "levelup:" + std::to_string(newLevel), now);
        if (!paid)
            return paid.error();
        // When ChangeBalance gives no new balance, the experience and level stand and the answer
        // simply has no reward.
        if (paid->has_value())
            answer.reward = CurrencyReward{settings_.levelUpCurrency, change, **paid};
    }
    auto title = tx.GetTitleData();
    if (!title)
        return title.error();
    if (auto it = title->find("andVer"); it != title->end())
        answer.andVer = it->second;
    if (auto it = title->find("iosVer"); it != title->end())
        answer.iosVer = it->second;
    return answer;
}

BackendCore::ScriptStep<UpdateReadOnlyDataAnswer> BackendCore::UpdateReadOnlyData(
    StoreTransaction& tx, const std::string& playerId, const Params& params) {
    if (params.empty())
        return Refused{ScriptRefusal<UpdateReadOnlyDataAnswer>("Nothing to update")};
    auto inventory = tx.GetInventory(playerId);
    if (!inventory)
        return inventory.error();
    // The class must match as well as the id, or a player could put an owned cat in the gun slot.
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
    // All keys are checked before the writes start. A single bad key refuses the whole update, and
    // the allowed keys are just those named here, so a new kind of equipment needs its own branch.
    for (const auto& [key, value] : params) {
        if (key == "gun" || key == "cat") {
            if (!owns(value, key))
                return Refused{ScriptRefusal<UpdateReadOnlyDataAnswer>("Item not owned: " + key)};
        } else if (key == "deco") {
            // An empty deco takes the decoration off. Gun and cat have no such exception and must
            // name an owned item.
            if (!value.empty() && !owns(value, key))
                return Refused{ScriptRefusal<UpdateReadOnlyDataAnswer>("Item not owned: " + key)};
        } else if (key == "perks") {
            // Each character is one perk: "13" stands for perk1 and perk3, which must both be
            // owned, and two characters need the otherPerkSlot item. An empty text passes and
            // clears the perks.
            if (value.size() > (secondSlot ? 2u : 1u))
                return Refused{ScriptRefusal<UpdateReadOnlyDataAnswer>("Too many perks")};
            for (const char digit : value)
                if (digit < '1' || digit > '7' || !owns(std::string("perk") + digit, "perk"))
                    return Refused{
                        ScriptRefusal<UpdateReadOnlyDataAnswer>("Item not owned: perks")};
        } else {
            return Refused{ScriptRefusal<UpdateReadOnlyDataAnswer>("Key not writable: " + key)};
        }
    }
    const auto now = Now();
    UpdateReadOnlyDataAnswer answer;
    for (const auto& [key, value] : params) {
        auto set = tx.SetReadOnlyData(playerId, key, value, now);
        if (!set)
            return set.error();
        answer.updated.push_back(key);
    }
    return answer;
}

BackendCore::ScriptStep<PurchaseItemInGoldAnswer> BackendCore::PurchaseItemInGold(
    StoreTransaction& tx, const std::string& playerId, const Params& params) {
    const auto itemIt = params.find("ItemId");
    const auto priceIt = params.find("Price");
    if (itemIt == params.end() || priceIt == params.end())
        return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Missing parameters")};
    // A price that is not a number is not refused yet; it fails together with a wrong price once
    // the store's own price is known.
    const auto price = ParseInt(priceIt->second);
    // Everything the checks below read, in one batch; it also makes the cached store and catalog
    // reads free.
    PlayerHoldings::Parts parts;
    parts.inventory = true;
    parts.balances = true;
    parts.statistics = {"lv", "totalGO"};
    // This also takes the player's lock, which RunScriptFor leaves out for this script by name.
    // Replacing it with plain reads would let two purchases spend the same gold. The parts are
    // dereferenced below without a check, so another part must be asked for above before it is
    // used.
    auto holdings = tx.LockAndReadHoldings(playerId, parts);
    if (!holdings)
        return holdings.error();
    auto found = tx.FindStoreItem("default", itemIt->second);
    if (!found)
        return found.error();
    const auto& offer = *found;
    if (!offer || !offer->virtualCurrencyPrices.contains("GO"))
        return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Not for sale")};
    const std::int64_t cost = offer->virtualCurrencyPrices.at("GO");
    // The store's own price decides; a client that shows another price is refused.
    if (!price || *price != cost)
        return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Price mismatch")};
    auto item = tx.FindCatalogItem(itemIt->second);
    if (!item)
        return item.error();
    if (!item->has_value())
        return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Not for sale")};
    const auto& inventory = *holdings->inventory;
    // An item without a usageCount can be owned only once; one with a usageCount may be bought
    // again and again.
    if (!(*item)->usageCount)
        for (const auto& owned : inventory)
            if (owned.itemId == itemIt->second)
                return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Already owned")};
    if (LevelLocked(*offer, *holdings->statistics))
        return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Level too low")};
    auto& balances = holdings->balances->balances;
    const std::int64_t free = balances["FG"];
    const std::int64_t bought = balances["GO"];
    if (free + bought < cost)
        return Refused{ScriptRefusal<PurchaseItemInGoldAnswer>("Short of gold")};
    const auto now = Now();
    // The price is in GO, but FG is spent first. With a cost of 100, 30 FG and 200 GO, 30 comes
    // from FG and 70 from GO, leaving 0 and 130. The check above ensures that the GO part is
    // covered.
    const std::int64_t fromFree = std::min(free, cost);
    const std::int64_t fromBought = cost - fromFree;
    // Starts from the balances before the purchase, so a currency that is not charged still
    // appears in the answer with its right amount.
    std::map<std::string, std::int32_t> after = {{"FG", static_cast<std::int32_t>(free)},
                                                 {"GO", static_cast<std::int32_t>(bought)}};
    for (const auto& [code, amount] :
         {std::pair<const char*, std::int64_t>{"FG", fromFree}, {"GO", fromBought}}) {
        if (amount == 0)
            continue;
        auto paid = tx.ChangeBalance(playerId, code, -static_cast<std::int32_t>(amount),
                                     "purchase:" + itemIt->second, now);
        if (!paid)
            return paid.error();
        // The balances were checked under the lock, so a debit turned down here is treated as a
        // store failure and not as the player's lack of gold. Either way the rollback returns an
        // FG part already taken.
        if (!paid->has_value())
            return StoreError{StoreFailure::kBusy, "balance changed under the purchase"};
        after[code] = **paid;
    }
    auto granted =
        GrantItem(tx, playerId, **item, "GO", static_cast<std::uint32_t>(cost), &inventory);
    if (!granted)
        return granted.error();
    return PurchaseItemInGoldAnswer{std::nullopt, granted->itemId, granted->itemInstanceId,
                                    static_cast<std::uint32_t>(cost), std::move(after)};
}

BackendCore::ScriptStep<UnlockContainerInstanceAnswer> BackendCore::UnlockContainerInstance(
    StoreTransaction& tx, const std::string& playerId, const Params& params) {
    const auto id = params.find("containerID");
    if (id == params.end())
        return Refused{ScriptRefusal<UnlockContainerInstanceAnswer>("Missing containerID")};
    // The lookup is by player as well as instance id, so another player's container is answered as
    // not found.
    auto instance = tx.FindItemInstance(playerId, id->second);
    if (!instance)
        return instance.error();
    if (!instance->has_value())
        return Refused{ScriptRefusal<UnlockContainerInstanceAnswer>("Container not found")};
    auto item = tx.FindCatalogItem((*instance)->itemId);
    if (!item)
        return item.error();
    if (!item->has_value() || !(*item)->container)
        return Refused{ScriptRefusal<UnlockContainerInstanceAnswer>("Not a container")};
    const auto now = Now();
    // The container is removed before its contents are granted, and the result is checked, so one
    // container cannot pay out twice. If a later step fails, the rollback brings it back.
    auto removed = tx.RemoveItem(playerId, id->second);
    if (!removed)
        return removed.error();
    if (!*removed)
        return Refused{ScriptRefusal<UnlockContainerInstanceAnswer>("Container not found")};
    UnlockContainerInstanceAnswer answer;
    answer.unlockedItemInstanceId = id->second;
    for (const auto& contentId : (*item)->container->itemContents) {
        auto content = tx.FindCatalogItem(contentId);
        if (!content)
            return content.error();
        // A content id that the catalog no longer has is skipped, and the rest of the container is
        // still granted.
        if (!content->has_value())
            continue;
        auto granted = GrantItem(tx, playerId, **content, std::nullopt, std::nullopt);
        if (!granted)
            return granted.error();
        answer.grantedItems.push_back(
            {granted->itemId, granted->itemInstanceId, granted->itemClass});
    }
    for (const auto& [code, amount] : (*item)->container->virtualCurrencyContents) {
        auto paid = tx.ChangeBalance(playerId, code, static_cast<std::int32_t>(amount),
                                     "container:" + (*instance)->itemId, now);
        if (!paid)
            return paid.error();
        // Only amounts really credited are reported; a currency whose change was not made is left
        // out of the answer while the container stays used up.
        if (paid->has_value())
            answer.virtualCurrency[code] = static_cast<std::int32_t>(amount);
    }
    return answer;
}

BackendCore::ScriptStep<LoginBonusAnswer> BackendCore::LoginBonus(StoreTransaction& tx,
                                                                  const std::string& playerId) {
    const auto now = Now();
    auto last = tx.GetCounter(playerId, "loginBonusAt");
    if (!last)
        return last.error();
    // Refusals carry the time of the last bonus, 0 if there was none. The clamp keeps a negative
    // time from becoming huge in the unsigned field.
    const auto refuse = [](std::int64_t prevSec, const char* why) {
        auto refusal = ScriptRefusal<LoginBonusAnswer>(why);
        refusal.prevSec = static_cast<std::uint64_t>(std::max<std::int64_t>(prevSec, 0));
        return Refused{std::move(refusal)};
    };
    // A player without the counter has never had the bonus and passes. With a period of 86400 and
    // a last bonus at 1000000, calls are refused up to 1086399 and accepted from 1086400.
    if (last->has_value() && now - **last < settings_.loginBonusPeriodSeconds)
        return refuse(**last, "Already received");
    auto paid = tx.ChangeBalance(playerId, settings_.loginBonusCurrency, settings_.loginBonusAmount,
                                 "login-bonus", now);
    if (!paid)
        return paid.error();
    // Refused before the counter is set, so a player at the balance limit does not lose the bonus
    // and can claim it after spending something.
    if (!paid->has_value())
        return refuse(last->value_or(0), "Balance limit reached");
    auto set = tx.SetCounter(playerId, "loginBonusAt", now);
    if (!set)
        return set.error();
    return LoginBonusAnswer{
        std::nullopt, static_cast<std::uint64_t>(now),
        CurrencyReward{settings_.loginBonusCurrency, settings_.loginBonusAmount, **paid}};
}

BackendCore::ScriptStep<GetAdRewardAnswer> BackendCore::GetAdReward(StoreTransaction& tx,
                                                                    const std::string& playerId) {
    const auto now = Now();
    // Unlike the login bonus, this stores when the next reward is due, not when the last was
    // given. A changed adRewardPeriodSeconds therefore applies only from the next reward on.
    auto next = tx.GetStatistic(playerId, "adRewardNextTime", 0);
    if (!next)
        return next.error();
    if (next->has_value() && now < **next) {
        auto refusal = ScriptRefusal<GetAdRewardAnswer>("Too early");
        refusal.adRewardNextTime = static_cast<std::uint64_t>(std::max<std::int32_t>(**next, 0));
        return Refused{std::move(refusal)};
    }
    auto paid = tx.ChangeBalance(playerId, settings_.adRewardCurrency, settings_.adRewardAmount,
                                 "ad-reward", now);
    if (!paid)
        return paid.error();
    // The wait starts even when the balance could not be raised; the answer then has the next time
    // but no reward. LoginBonus refuses in the same case and starts no wait.
    const auto nextTime = now + settings_.adRewardPeriodSeconds;
    auto set =
        tx.SetStatistic(playerId, "adRewardNextTime", 0, static_cast<std::int32_t>(nextTime), now);
    if (!set)
        return set.error();
    GetAdRewardAnswer answer;
    answer.adRewardNextTime = static_cast<std::uint64_t>(nextTime);
    if (paid->has_value())
        answer.reward =
            CurrencyReward{settings_.adRewardCurrency, settings_.adRewardAmount, **paid};
    return answer;
}

BackendCore::ScriptStep<CountUpDisconnectAnswer> BackendCore::CountUpDisconnect(
    StoreTransaction& tx, const std::string& playerId) {
    // Adds 1 in version 0, so the count runs on across seasons, and the answer carries the new
    // total.
    auto count = tx.AddStatistic(playerId, "disconnect", 0, 1, Now());
    if (!count)
        return count.error();
    CountUpDisconnectAnswer answer;
    answer.disconnect = *count;
    return answer;
}

}  // namespace backend
