#pragma once
// The backend's logic between the HTTP layer and the store: accounts and sessions, title
// content, purchases, receipts, leaderboards and the named scripts. It takes the requests and
// gives the answers of services/backend/api, already parsed and not yet written; the HTTP
// layer does the JSON. Every change that belongs together runs in one store transaction, and a
// refusal rolls it back; prices, ownership and cooldowns come from the server's own data.

#include "services/backend/api/CatalogItem.h"
#include "services/backend/api/DeviceLoginRequest.h"
#include "services/backend/api/GoogleReceiptRequest.h"
#include "services/backend/api/InventoryResult.h"
#include "services/backend/api/IosReceiptRequest.h"
#include "services/backend/api/LeaderboardRequest.h"
#include "services/backend/api/LeaderboardResult.h"
#include "services/backend/api/LoginResult.h"
#include "services/backend/api/PlayerEventRequest.h"
#include "services/backend/api/PlayerProfile.h"
#include "services/backend/api/PurchaseRequest.h"
#include "services/backend/api/PurchaseResult.h"
#include "services/backend/api/PushRegistration.h"
#include "services/backend/api/ReceiptResult.h"
#include "services/backend/api/RequestDigest.h"
#include "services/backend/api/RoomTokenResult.h"
#include "services/backend/api/ScriptAnswers.h"
#include "services/backend/api/ScriptRequest.h"
#include "services/backend/api/ScriptResult.h"
#include "services/backend/api/ServerTime.h"
#include "services/backend/api/StoreResult.h"
#include "services/backend/api/TitleNewsItem.h"
#include "services/backend/server/core/CoreResult.h"
#include "services/backend/server/core/SeasonClock.h"
#include "services/backend/server/core/ServerSettings.h"
#include "services/backend/server/core/TransactionStep.h"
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
    CoreResult<LoginResult> LoginWithDevice(const DeviceLoginRequest& request);
    // The player behind a session ticket; banned players are refused here too.
    CoreResult<std::string> Authenticate(const std::string& ticket);

    CoreResult<RoomTokenResult> RoomToken(const std::string& playerId);
    // The script's answer or the execution error ("CloudScriptNotFound",
    // "CloudScriptAPIRequestError"); a script's refusal is its answer, and changes nothing.
    CoreResult<ScriptResult> RunScript(const std::string& playerId, const std::string& name,
                                       const ScriptRequest& request);
    // Asked once the caller's player is known; false refuses the call (a rate limit).
    using Admission = std::function<bool(const std::string& playerId)>;
    // The same for a caller known by its session ticket, with Authenticate's answers: the
    // ticket is checked inside the script's own transaction, which saves a database visit on
    // the calls every match makes.
    CoreResult<ScriptResult> RunScriptWithTicket(const std::string& ticket, const Admission& admit,
                                                 const std::string& name,
                                                 const ScriptRequest& request);

    CoreResult<DisplayNameChange> SetDisplayName(const std::string& playerId,
                                                 const DisplayNameChange& request);
    CoreResult<ProfileAnswer> GetProfile(const std::string& playerId);
    CoreResult<ProfileVersion> SetProfileLanguage(const std::string& playerId,
                                                  const ProfileLanguageRequest& request);
    CoreResult<NewsAnswer> GetNews(std::int64_t count);
    CoreResult<CatalogAnswer> GetCatalog();
    CoreResult<StoreResult> GetStore(const std::string& storeId);
    CoreResult<InventoryResult> GetInventory(const std::string& playerId);
    CoreResult<PurchaseResult> PurchaseItem(const std::string& playerId,
                                            const PurchaseRequest& request);
    CoreResult<ReceiptResult> ValidateGoogleReceipt(const std::string& playerId,
                                                    const GoogleReceiptRequest& request);
    CoreResult<ReceiptResult> ValidateIosReceipt(const std::string& playerId,
                                                 const IosReceiptRequest& request);
    CoreResult<EventsRecorded> AddEvents(const std::string& playerId,
                                         const PlayerEventsRequest& request);
    CoreResult<Accepted> RegisterPush(const std::string& playerId, const std::string& platform,
                                      const PushRegistrationRequest& request);
    ServerTime Time() const;
    // version: a past season's standings; nullopt for the current one.
    CoreResult<LeaderboardResult> Leaderboard(const LeaderboardRequest& request);
    CoreResult<LeaderboardResult> LeaderboardAround(const std::string& playerId,
                                                    const std::string& statistic,
                                                    std::int64_t count);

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
    // A script's work in its transaction; a refusal is the script's answer, after a rollback.
    template <typename Answer>
    using ScriptStep = Step<Answer, Answer>;
    // What the registry keeps: a script's step with its answer in JSON.
    using Script = std::function<ScriptStep<nlohmann::json>(StoreTransaction&, const std::string&,
                                                            const Params&)>;
    // A step of a route: the answer, or the error the route answers with.
    template <typename T>
    using RouteStep = Step<T, ApiError>;

    template <typename Answer, typename Work>
    void Register(Work work);
    template <typename Answer, typename Work>
    void RegisterSigned(Work work);
    void RegisterScripts();
    // The player of a session ticket, or a refusal (not authenticated, banned).
    RouteStep<std::string> SessionPlayer(StoreTransaction& tx, const std::string& ticket);
    // Exactly one of playerId (already authenticated) and admit (check ticket) is given.
    CoreResult<ScriptResult> RunScriptFor(const std::string* playerId, const std::string& ticket,
                                          const Admission* admit, const std::string& name,
                                          const ScriptRequest& request);
    ScriptStep<InitPlayerAnswer> InitPlayer(StoreTransaction& tx, const std::string& playerId);
    ScriptStep<UpdateStatsAnswer> UpdateStats(StoreTransaction& tx, const std::string& playerId,
                                              const std::string& value);
    ScriptStep<UpdateExpAnswer> UpdateExp(StoreTransaction& tx, const std::string& playerId,
                                          const std::string& value);
    ScriptStep<UpdateReadOnlyDataAnswer> UpdateReadOnlyData(StoreTransaction& tx,
                                                            const std::string& playerId,
                                                            const Params& params);
    ScriptStep<PurchaseItemInGoldAnswer> PurchaseItemInGold(StoreTransaction& tx,
                                                            const std::string& playerId,
                                                            const Params& params);
    ScriptStep<UnlockContainerInstanceAnswer> UnlockContainerInstance(StoreTransaction& tx,
                                                                      const std::string& playerId,
                                                                      const Params& params);
    ScriptStep<LoginBonusAnswer> LoginBonus(StoreTransaction& tx, const std::string& playerId);
    ScriptStep<GetAdRewardAnswer> GetAdReward(StoreTransaction& tx, const std::string& playerId);
    ScriptStep<CountUpDisconnectAnswer> CountUpDisconnect(StoreTransaction& tx,
                                                          const std::string& playerId);
    // The refusal text for the script's answer when the signed value is not acceptable.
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
    // The values of the current season, from every version a player has.
    std::vector<StatisticValue> CurrentOf(const std::vector<StatisticValue>& all) const;
    Outcome<VirtualCurrencyBalances> Balances(StoreTransaction& tx, const std::string& playerId);
    Outcome<std::vector<std::int32_t>> ExpTable(StoreTransaction& tx);
    CoreResult<ReceiptResult> ValidateReceipt(const std::string& playerId, const std::string& store,
                                              const std::string& publicKey,
                                              const std::string& receiptJson,
                                              const std::string& signature,
                                              const std::string& expectedPackage);
    CoreResult<LeaderboardResult> Standings(const std::string& statistic, std::uint32_t version,
                                            const Outcome<std::vector<LeaderboardEntry>>& entries);

    Store& store_;
    ServerSettings settings_;
    RequestDigest digest_;
    Clock clock_;
    SeasonClock seasons_;
    std::map<std::string, Script> scripts_;
    std::atomic<std::uint32_t> logins_{0};
};

}  // namespace backend
