#pragma once
// The backend's logic between the HTTP layer and the store: accounts and sessions, title
// content, purchases, receipts, leaderboards and the named scripts. Every change that belongs
// together runs in one store transaction; prices, ownership and cooldowns come from the
// server's own data.

#include "services/backend/api/RequestDigest.h"
#include "services/backend/server/core/CoreResult.h"
#include "services/backend/server/core/SeasonClock.h"
#include "services/backend/server/core/ServerSettings.h"
#include "services/backend/store/Store.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>

namespace backend {

class BackendCore {
  public:
    using Clock = std::function<std::int64_t()>;

    BackendCore(Store& store, ServerSettings settings, RequestDigest digest, Clock clock = {});

    std::int64_t Now() const { return clock_(); }
    const ServerSettings& Settings() const { return settings_; }

    // Sessions
    CoreResult<nlohmann::json> LoginWithDevice(const nlohmann::json& request);
    // The player behind a session ticket; banned players are refused here too.
    CoreResult<std::string> Authenticate(const std::string& ticket);

    CoreResult<nlohmann::json> RoomToken(const std::string& playerId);
    // {"result": …} or {"error": {"name": …, "message": …}}.
    CoreResult<nlohmann::json> RunScript(const std::string& playerId, const std::string& name,
                                         const nlohmann::json& request);
    // Asked once the caller's player is known; false refuses the call (a rate limit).
    using Admission = std::function<bool(const std::string& playerId)>;
    // The same for a caller known by its session ticket, with Authenticate's answers: the
    // ticket is checked inside the script's own transaction, which saves a database visit on
    // the calls every match makes.
    CoreResult<nlohmann::json> RunScriptWithTicket(const std::string& ticket,
                                                   const Admission& admit, const std::string& name,
                                                   const nlohmann::json& request);

    CoreResult<nlohmann::json> SetDisplayName(const std::string& playerId,
                                              const nlohmann::json& request);
    CoreResult<nlohmann::json> GetProfile(const std::string& playerId);
    CoreResult<nlohmann::json> SetProfileLanguage(const std::string& playerId,
                                                  const nlohmann::json& request);
    CoreResult<nlohmann::json> GetNews(std::int64_t count);
    CoreResult<nlohmann::json> GetCatalog();
    CoreResult<nlohmann::json> GetStore(const std::string& storeId);
    CoreResult<nlohmann::json> GetInventory(const std::string& playerId);
    CoreResult<nlohmann::json> PurchaseItem(const std::string& playerId,
                                            const nlohmann::json& request);
    CoreResult<nlohmann::json> ValidateGoogleReceipt(const std::string& playerId,
                                                     const nlohmann::json& request);
    CoreResult<nlohmann::json> ValidateIosReceipt(const std::string& playerId,
                                                  const nlohmann::json& request);
    CoreResult<nlohmann::json> AddEvents(const std::string& playerId,
                                         const nlohmann::json& request);
    CoreResult<nlohmann::json> RegisterPush(const std::string& playerId,
                                            const std::string& platform,
                                            const nlohmann::json& request);
    // version: a past season's standings; nullopt for the current one.
    CoreResult<nlohmann::json> Leaderboard(const std::string& statistic, std::int64_t start,
                                           std::int64_t count,
                                           std::optional<std::uint32_t> version = std::nullopt);
    CoreResult<nlohmann::json> LeaderboardAround(const std::string& playerId,
                                                 const std::string& statistic, std::int64_t count);

    // The database takes a write and commits it.
    bool Healthy();
    // Drops expired sessions and signed values too old to be replayed; the rows removed.
    CoreResult<std::int64_t> Prune();

    // Operations (command line)
    CoreResult<bool> SetBanned(const std::string& playerId, bool banned);
    CoreResult<std::int32_t> Grant(const std::string& playerId, const std::string& currency,
                                   std::int32_t amount, const std::string& reason);
    CoreResult<std::string> AddNews(const std::string& title, const std::string& body);

  private:
    using Params = std::map<std::string, std::string>;
    using Script = std::function<Outcome<nlohmann::json>(StoreTransaction&, const std::string&,
                                                         const Params&, std::optional<ApiError>&)>;

    void RegisterScripts();
    // The player of a session ticket, or a refusal (not authenticated, banned) in `refusal`.
    Outcome<std::string> SessionPlayer(StoreTransaction& tx, const std::string& ticket,
                                       std::optional<ApiError>& refusal);
    // Exactly one of playerId (already authenticated) and admit (check ticket) is given.
    CoreResult<nlohmann::json> RunScriptFor(const std::string* playerId, const std::string& ticket,
                                            const Admission* admit, const std::string& name,
                                            const nlohmann::json& request);
    Outcome<nlohmann::json> InitPlayer(StoreTransaction& tx, const std::string& playerId);
    Outcome<nlohmann::json> UpdateStats(StoreTransaction& tx, const std::string& playerId,
                                        const std::string& value);
    Outcome<nlohmann::json> UpdateExp(StoreTransaction& tx, const std::string& playerId,
                                      const std::string& value);
    Outcome<nlohmann::json> UpdateReadOnlyData(StoreTransaction& tx, const std::string& playerId,
                                               const Params& params);
    Outcome<nlohmann::json> PurchaseItemInGold(StoreTransaction& tx, const std::string& playerId,
                                               const Params& params);
    Outcome<nlohmann::json> UnlockContainerInstance(StoreTransaction& tx,
                                                    const std::string& playerId,
                                                    const Params& params);
    Outcome<nlohmann::json> LoginBonus(StoreTransaction& tx, const std::string& playerId);
    Outcome<nlohmann::json> GetAdReward(StoreTransaction& tx, const std::string& playerId);
    Outcome<nlohmann::json> CountUpDisconnect(StoreTransaction& tx, const std::string& playerId);
    // An error text for the script's answer when the signed value is not acceptable.
    Outcome<std::optional<std::string>> CheckSigned(StoreTransaction& tx,
                                                    const std::string& playerId,
                                                    const Params& params);

    // A store item's level lock ({"lv": 3}) holds while the player's "lv" statistic is below it
    // and the player has bought no gold ("totalGO" 0); statistics are those of version 0.
    static bool LevelLocked(const StoreItem& offer, const std::vector<StatisticValue>& statistics);
    Outcome<ItemInstance> GrantItem(StoreTransaction& tx, const std::string& playerId,
                                    const CatalogItem& item, std::optional<std::string> currency,
                                    std::optional<std::uint32_t> price,
                                    const std::vector<ItemInstance>* inventory = nullptr);
    Outcome<nlohmann::json> CurrentStatistics(StoreTransaction& tx, const std::string& playerId);
    // The values of the current season, from every version a player has.
    nlohmann::json CurrentOf(const std::vector<StatisticValue>& all) const;
    Outcome<VirtualCurrencyBalances> Balances(StoreTransaction& tx, const std::string& playerId);
    Outcome<std::vector<std::int64_t>> ExpTable(StoreTransaction& tx);
    CoreResult<nlohmann::json> ValidateReceipt(const std::string& playerId,
                                               const std::string& store,
                                               const std::string& publicKey,
                                               const std::string& receiptJson,
                                               const std::string& signature,
                                               const std::string& expectedPackage);

    Store& store_;
    ServerSettings settings_;
    RequestDigest digest_;
    Clock clock_;
    SeasonClock seasons_;
    std::map<std::string, Script> scripts_;
    std::atomic<std::uint32_t> logins_{0};
};

}  // namespace backend
