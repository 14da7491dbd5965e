#pragma once
// The store's operations, all inside one open transaction: whatever a caller does through one
// StoreTransaction commits together or not at all.

#include "services/backend/api/CatalogItem.h"
#include "services/backend/api/ItemInstance.h"
#include "services/backend/api/StatisticValue.h"
#include "services/backend/api/StoreItem.h"
#include "services/backend/api/TitleNewsItem.h"
#include "services/backend/api/UserDataRecord.h"
#include "services/backend/api/VirtualCurrencyBalances.h"
#include "services/backend/store/Database.h"
#include "services/backend/store/LeaderboardEntry.h"
#include "services/backend/store/LeaderboardOrders.h"
#include "services/backend/store/LedgerEntry.h"
#include "services/backend/store/PlayerAccount.h"
#include "services/backend/store/PlayerEvent.h"
#include "services/backend/store/PlayerHoldings.h"
#include "services/backend/store/SessionOwner.h"
#include "services/backend/store/TitleContentCache.h"

#include <map>
#include <optional>
#include <vector>

namespace backend {

class StoreTransaction {
  public:
    // With a cache, title content is read from memory while the database's content version
    // matches the one the cached copy was read at.
    // With orders, leaderboards are ranked in memory; the Store applies StatisticChanges() to
    // them once this transaction has committed.
    explicit StoreTransaction(Database& database, TitleContentCache* titleCache = nullptr,
                              LeaderboardOrders* orders = nullptr)
        : db_(database), titleCache_(titleCache), orders_(orders) {}

    // Serialises every writer of this player until the transaction ends; false when unknown.
    Outcome<bool> LockPlayer(const std::string& playerId);

    // Accounts
    Outcome<std::optional<PlayerAccount>> FindPlayerByDevice(const std::string& deviceId);
    Outcome<std::optional<PlayerAccount>> FindPlayer(const std::string& playerId);
    // false when the device (or the id) already has an account.
    Outcome<bool> CreatePlayer(const std::string& playerId, const std::string& deviceId,
                               std::int64_t now);
    Outcome<bool> SetBanned(const std::string& playerId, bool banned);
    // false when another player holds the name, compared ignoring case.
    Outcome<bool> SetDisplayName(const std::string& playerId, const std::string& name);
    // The new profile version, or nullopt when expectedVersion is not the current one.
    Outcome<std::optional<std::int64_t>> SetLanguage(const std::string& playerId,
                                                     const std::string& language,
                                                     std::int64_t expectedVersion);

    // Sessions: only the ticket's hash is ever stored.
    Outcome<Done> AddSession(const std::string& ticketHash, const std::string& playerId,
                             std::int64_t expiresAt);
    // The owner of a live session with the account's ban flag, in one statement.
    Outcome<std::optional<SessionOwner>> FindSessionOwner(const std::string& ticketHash,
                                                          std::int64_t now);
    Outcome<std::optional<std::string>> FindSession(const std::string& ticketHash,
                                                    std::int64_t now);
    Outcome<std::int64_t> DeleteExpiredSessions(std::int64_t now);

    // Statistics (every version a player has)
    Outcome<std::vector<StatisticValue>> GetStatistics(const std::string& playerId);
    Outcome<std::optional<std::int32_t>> GetStatistic(const std::string& playerId,
                                                      const std::string& name,
                                                      std::uint32_t version);
    Outcome<Done> SetStatistic(const std::string& playerId, const std::string& name,
                               std::uint32_t version, std::int32_t value, std::int64_t now);
    // The new value; saturates at the 32-bit range.
    Outcome<std::int32_t> AddStatistic(const std::string& playerId, const std::string& name,
                                       std::uint32_t version, std::int32_t delta, std::int64_t now);
    Outcome<std::vector<LeaderboardEntry>> LeaderboardTop(const std::string& name,
                                                          std::uint32_t version, std::int64_t start,
                                                          std::int64_t count);
    // Entries starting with the player's own line (empty when the player has no value).
    Outcome<std::vector<LeaderboardEntry>> LeaderboardAround(const std::string& name,
                                                             std::uint32_t version,
                                                             const std::string& playerId,
                                                             std::int64_t count);
    // Every statistic write of this transaction, in order.
    const std::vector<StatisticChange>& StatisticChanges() const { return statisticChanges_; }
    // Sets each entry's display name from the players table.
    Outcome<Done> FillDisplayNames(std::vector<LeaderboardEntry>& entries);

    // Inventory
    Outcome<std::vector<ItemInstance>> GetInventory(const std::string& playerId);
    Outcome<std::optional<ItemInstance>> FindItemInstance(const std::string& playerId,
                                                          const std::string& instanceId);
    Outcome<Done> AddItem(const std::string& playerId, const ItemInstance& item);
    Outcome<Done> SetRemainingUses(const std::string& instanceId, std::int32_t uses);
    Outcome<bool> RemoveItem(const std::string& playerId, const std::string& instanceId);

    // Read-only data and internal counters
    Outcome<std::map<std::string, UserDataRecord>> GetReadOnlyData(const std::string& playerId);
    Outcome<Done> SetReadOnlyData(const std::string& playerId, const std::string& key,
                                  const std::string& value, std::int64_t now);
    Outcome<std::optional<std::int64_t>> GetCounter(const std::string& playerId,
                                                    const std::string& name);
    Outcome<Done> SetCounter(const std::string& playerId, const std::string& name,
                             std::int64_t value);

    // Balances: every change writes its ledger row in this transaction.
    Outcome<VirtualCurrencyBalances> GetBalances(const std::string& playerId);
    // The parts asked for in one batch (one round trip on PostgreSQL), after adding the session
    // when one is given; it also learns the title content version, so cached content read
    // afterwards costs no statement.
    Outcome<PlayerHoldings> ReadHoldings(const std::string& playerId,
                                         const PlayerHoldings::Parts& parts);
    // LockPlayer, then ReadHoldings, in the same batch: the lock is still taken before anything
    // is read, one round trip sooner.
    Outcome<PlayerHoldings> LockAndReadHoldings(const std::string& playerId,
                                                const PlayerHoldings::Parts& parts);
    // The balance after the change, or nullopt (nothing changed) when it would fall below 0
    // or leave the 32-bit range.
    Outcome<std::optional<std::int32_t>> ChangeBalance(const std::string& playerId,
                                                       const std::string& code, std::int32_t delta,
                                                       const std::string& reason, std::int64_t now);
    Outcome<std::vector<LedgerEntry>> GetLedger(const std::string& playerId);

    // Title content
    Outcome<std::map<std::string, std::string>> GetTitleData();
    // Writes the health row (the caller commits), which proves the database takes writes.
    Outcome<Done> TouchHealthCheck(std::int64_t now);
    Outcome<Done> SetTitleData(const std::string& key, const std::string& value);
    Outcome<std::vector<CatalogItem>> GetCatalog();
    Outcome<std::optional<CatalogItem>> FindCatalogItem(const std::string& itemId);
    Outcome<Done> PutCatalogItem(const CatalogItem& item, std::int64_t position);
    Outcome<std::vector<StoreItem>> GetStore(const std::string& storeId);
    // One offer of a store (the last one when an item is listed twice), without copying the
    // whole list out of the cache.
    Outcome<std::optional<StoreItem>> FindStoreItem(const std::string& storeId,
                                                    const std::string& itemId);
    Outcome<Done> PutStoreItem(const std::string& storeId, const StoreItem& item,
                               std::int64_t position);
    // Newest first.
    Outcome<std::vector<TitleNewsItem>> GetNews(std::int64_t limit);
    Outcome<Done> PutNews(const std::string& newsId, const TitleNewsItem& item);

    // Events, push tokens, receipts and signed values
    Outcome<Done> AddPlayerEvent(const PlayerEvent& event);
    Outcome<std::vector<PlayerEvent>> GetPlayerEvents(const std::string& playerId);
    Outcome<Done> SetPushToken(const std::string& playerId, const std::string& platform,
                               const std::string& token, std::int64_t now);
    Outcome<std::optional<std::string>> GetPushToken(const std::string& playerId,
                                                     const std::string& platform);
    // false when the token was used before (by anyone).
    Outcome<bool> UseReceipt(const std::string& store, const std::string& token,
                             const std::string& playerId, const std::string& productId,
                             std::int64_t now);
    // Values older than the accepted time window can never be replayed, so they may go.
    Outcome<std::int64_t> DeleteSignedValuesBefore(std::int64_t at);
    // false when this player sent the value before.
    Outcome<bool> UseSignedValue(const std::string& playerId, const std::string& value,
                                 std::int64_t now);

  private:
    Outcome<PlayerHoldings> ReadHoldings(const std::string& playerId,
                                         const PlayerHoldings::Parts& parts, bool lockFirst);
    // The title content version this transaction sees; nullopt when the cache is not to be used.
    Outcome<std::optional<std::int64_t>> TitleVersion();
    Outcome<std::vector<CatalogItem>> LoadCatalog();
    // The in-memory order to rank (name, version) with; nullptr when the database must be read,
    // e.g. because this transaction wrote that statistic and has not committed yet.
    std::shared_ptr<const LeaderboardOrder> OrderOf(const std::string& name, std::uint32_t version);

    Database& db_;
    TitleContentCache* titleCache_;
    std::optional<std::int64_t> titleVersion_;
    // Content this transaction wrote is not committed yet, so it must not reach the cache.
    bool titleWritten_ = false;
    LeaderboardOrders* orders_;
    std::vector<StatisticChange> statisticChanges_;
};

}  // namespace backend
