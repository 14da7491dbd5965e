/*
 * Carries out the single storage operations on players, sessions, statistics, items, balances and
 * title content as SQL on a borrowed connection. Store begins and ends the transaction around
 * them; nothing here commits, and database errors are passed up unchanged so that Store can retry
 * a busy one. An absent row or a refused change is no error but an empty optional, false or an
 * empty list. Two pieces of state span calls: statisticChanges_ gathers writes for the in-memory
 * leaderboards, and titleVersion_ with titleWritten_ decides whether title content may come from
 * the shared cache.
 */
#include "services/backend/store/StoreTransaction.h"

#include "services/backend/api/RecordJson.h"
#include "services/backend/store/NameKey.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace backend {
namespace {

// Values are held in 64 bits by the database layer and in 32 bits by the records. Out of range
// they stick to the nearest limit: 2147483648 becomes 2147483647, where a plain cast would give a
// negative number.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An unset value is bound as SQL NULL, while an empty string stays a string; ReadItem tells the
// two apart again with IsNull.
SqlValue Optional(const std::optional<std::string>& value) {
    if (value)
        return *value;
    return nullptr;
}

// Widened to 64 bits before binding, so an unsigned price such as 4000000000 is stored as that
// number and not as a negative one.
template <typename Int>
SqlValue OptionalInt(const std::optional<Int>& value) {
    if (value)
        return static_cast<std::int64_t>(*value);
    return nullptr;
}

// ReadPlayer picks these columns by position, so a change in this order has to be made there as
// well.
constexpr const char* kPlayerColumns =
    "id, device_id, display_name, banned, language, profile_version, created_at";

PlayerAccount ReadPlayer(const SqlRow& row) {
    PlayerAccount player;
    player.playerId = row.Text(0);
    player.deviceId = row.Text(1);
    // A null name is skipped and not read as text, so displayName keeps its default.
    if (!row.IsNull(2))
        player.displayName = row.Text(2);
    player.banned = row.Int(3) != 0;
    player.language = row.Text(4);
    player.profileVersion = row.Int(5);
    player.createdAt = row.Int(6);
    return player;
}

// ReadItem depends on this order. GetInventory, FindItemInstance and ReadHoldings build their
// queries from this list, so one edit here reaches all three.
constexpr const char* kItemColumns =
    "instance_id, item_id, item_class, display_name, remaining_uses, purchase_date, "
    "unit_currency, unit_price";

ItemInstance ReadItem(const SqlRow& row) {
    ItemInstance item;
    item.itemInstanceId = row.Text(0);
    item.itemId = row.Text(1);
    item.itemClass = row.Text(2);
    item.displayName = row.Text(3);
    // Null means the item carries no use count, which is different from 0 uses left; AddItem
    // writes an unset count as null, so the difference survives a round trip.
    if (!row.IsNull(4))
        item.remainingUses = Clamp32(row.Int(4));
    item.purchaseDate = row.Int(5);
    if (!row.IsNull(6))
        item.unitCurrency = row.Text(6);
    if (!row.IsNull(7))
        item.unitPrice = static_cast<std::uint32_t>(row.Int(7));
    return item;
}

// With exceptions turned off, parse returns a discarded value for malformed text instead of
// throwing, and FromJson is given that value. A body that yields no record becomes kError, which
// Store does not retry, since reading it again would not help.
template <typename T>
Outcome<T> ParseBody(const std::string& body) {
    auto json = nlohmann::json::parse(body, nullptr, false);
    std::string error;
    auto record = FromJson<T>(json, &error);
    if (!record)
        return StoreError{StoreFailure::kError, "stored record unreadable: " + error};
    return *record;
}

}  // namespace

// Returns false when there is no such player. On PostgreSQL the update takes the row's lock until
// the transaction ends, so a second transaction locking the same player waits for the first. On
// SQLite the shortcut counts on being inside a write transaction; in a read transaction it checks
// existence and locks nothing.
Outcome<bool> StoreTransaction::LockPlayer(const std::string& playerId) {
    // A SQLite write transaction already holds the database's only write lock from its BEGIN
    // IMMEDIATE, so there an existence check is enough and no page is written for the lock.
    if (db_.Dialect() == "sqlite") {
        auto rows = db_.Query("SELECT 1 FROM players WHERE id = ?", {playerId});
        if (!rows)
            return rows.error();
        return !rows->empty();
    }
    auto changed =
        db_.Execute("UPDATE players SET lock_seq = lock_seq + 1 WHERE id = ?", {playerId});
    if (!changed)
        return changed.error();
    return *changed == 1;
}

// An empty optional means no player has this device, which keeps a first login apart from a failed
// query.
Outcome<std::optional<PlayerAccount>> StoreTransaction::FindPlayerByDevice(
    const std::string& deviceId) {
    auto rows = db_.Query(
        std::string("SELECT ") + kPlayerColumns + " FROM players WHERE device_id = ?", {deviceId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<PlayerAccount>();
    return std::optional<PlayerAccount>(ReadPlayer(rows->front()));
}

Outcome<std::optional<PlayerAccount>> StoreTransaction::FindPlayer(const std::string& playerId) {
    auto rows = db_.Query(std::string("SELECT ") + kPlayerColumns + " FROM players WHERE id = ?",
                          {playerId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<PlayerAccount>();
    return std::optional<PlayerAccount>(ReadPlayer(rows->front()));
}

// False means the insert met a row that already holds a unique value, and that row is left
// untouched. Skipping the conflict instead of failing also matters on PostgreSQL, where a failed
// insert would abort the transaction and the caller could no longer look up the existing player in
// it.
Outcome<bool> StoreTransaction::CreatePlayer(const std::string& playerId,
                                             const std::string& deviceId, std::int64_t now) {
    auto changed = db_.Execute(
        "INSERT INTO players (id, device_id, created_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
        {playerId, deviceId, now});
    if (!changed)
        return changed.error();
    return *changed == 1;
}

// The result tells whether the player exists, not whether the flag changed: banning a player twice
// gives true both times, because the update counts matched rows.
Outcome<bool> StoreTransaction::SetBanned(const std::string& playerId, bool banned) {
    auto changed = db_.Execute("UPDATE players SET banned = ? WHERE id = ?",
                               {static_cast<std::int64_t>(banned ? 1 : 0), playerId});
    if (!changed)
        return changed.error();
    return *changed == 1;
}

// Overwrites the single row with id 1, so repeated checks exercise a real write without making the
// table grow.
Outcome<Done> StoreTransaction::TouchHealthCheck(std::int64_t now) {
    auto written = db_.Execute(
        "INSERT INTO health_check (id, checked_at) VALUES (1, ?) "
        "ON CONFLICT (id) DO UPDATE SET checked_at = excluded.checked_at",
        {now});
    if (!written)
        return written.error();
    return Done{};
}

// Names are compared by their folded key, while the name is stored as typed. False covers several
// refusals: the name folds to nothing, another player holds the key, or the player does not exist.
Outcome<bool> StoreTransaction::SetDisplayName(const std::string& playerId,
                                               const std::string& name) {
    const std::string key = NameKey(name);
    if (key.empty())
        return false;
    // The player's own row is left out of the search, so someone called "ann" can change to "Ann"
    // although both have the same key.
    auto taken =
        db_.Query("SELECT id FROM players WHERE name_key = ? AND id <> ?", {key, playerId});
    if (!taken)
        return taken.error();
    if (!taken->empty())
        return false;
    auto changed = db_.Execute("UPDATE players SET display_name = ?, name_key = ? WHERE id = ?",
                               {name, key, playerId});
    if (!changed) {
        // Two transactions can both find the key free in the query above. The one whose update
        // then runs into the other's key gets kConflict and is answered as if the name had been
        // taken from the start.
        if (changed.error().kind == StoreFailure::kConflict)
            return false;
        return changed.error();
    }
    return *changed == 1;
}

// The update applies only if the profile is still at the version the caller has seen. With the row
// at 4, a call expecting 4 moves it to 5 and returns 5; a second call still expecting 4 matches
// nothing and gets an empty result. A missing player gives the same empty result.
Outcome<std::optional<std::int64_t>> StoreTransaction::SetLanguage(const std::string& playerId,
                                                                   const std::string& language,
                                                                   std::int64_t expectedVersion) {
    auto changed = db_.Execute(
        "UPDATE players SET language = ?, profile_version = profile_version + 1 "
        "WHERE id = ? AND profile_version = ?",
        {language, playerId, expectedVersion});
    if (!changed)
        return changed.error();
    if (*changed != 1)
        return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(expectedVersion + 1);
}

// A plain insert: a ticket hash that breaks a uniqueness rule comes back as an error and is not
// ignored. ReadHoldings can do the same insert as part of its batch.
Outcome<Done> StoreTransaction::AddSession(const std::string& ticketHash,
                                           const std::string& playerId, std::int64_t expiresAt) {
    auto changed =
        db_.Execute("INSERT INTO sessions (ticket_hash, player_id, expires_at) VALUES (?, ?, ?)",
                    {ticketHash, playerId, expiresAt});
    if (!changed)
        return changed.error();
    return Done{};
}

// The ban flag is returned and not filtered on, so the caller can tell a banned player from an
// unknown ticket. The inner join also hides a session whose player row is gone.
Outcome<std::optional<SessionOwner>> StoreTransaction::FindSessionOwner(
    const std::string& ticketHash, std::int64_t now) {
    auto rows = db_.Query(
        "SELECT s.player_id, p.banned FROM sessions s JOIN players p ON p.id = s.player_id "
        "WHERE s.ticket_hash = ? AND s.expires_at > ?",
        {ticketHash, now});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<SessionOwner>();
    return std::optional<SessionOwner>(
        SessionOwner{rows->front().Text(0), rows->front().Int(1) != 0});
}

// The same expiry test as FindSessionOwner without the join, so it says nothing about a ban.
Outcome<std::optional<std::string>> StoreTransaction::FindSession(const std::string& ticketHash,
                                                                  std::int64_t now) {
    auto rows = db_.Query("SELECT player_id FROM sessions WHERE ticket_hash = ? AND expires_at > ?",
                          {ticketHash, now});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<std::string>();
    return std::optional<std::string>(rows->front().Text(0));
}

// The exact complement of the lookups' test: a session with expires_at 1000 is still found at 999,
// and at 1000 it is no longer found and may be deleted. Returns the number of rows removed.
Outcome<std::int64_t> StoreTransaction::DeleteExpiredSessions(std::int64_t now) {
    return db_.Execute("DELETE FROM sessions WHERE expires_at <= ?", {now});
}

Outcome<std::vector<StatisticValue>> StoreTransaction::GetStatistics(const std::string& playerId) {
    auto rows = db_.Query(
        "SELECT name, version, value FROM statistics WHERE player_id = ? ORDER BY name, version",
        {playerId});
    if (!rows)
        return rows.error();
    std::vector<StatisticValue> list;
    // The query yields name, version, value, while StatisticValue takes the value before the
    // version, hence the column order 0, 2, 1.
    for (const auto& row : *rows)
        list.push_back(StatisticValue{row.Text(0), Clamp32(row.Int(2)),
                                      static_cast<std::uint32_t>(row.Int(1))});
    return list;
}

// Empty when the player has no such row, which differs from a stored 0: LeaderboardAround leaves
// out a player without a row but ranks one with 0.
Outcome<std::optional<std::int32_t>> StoreTransaction::GetStatistic(const std::string& playerId,
                                                                    const std::string& name,
                                                                    std::uint32_t version) {
    auto rows =
        db_.Query("SELECT value FROM statistics WHERE player_id = ? AND name = ? AND version = ?",
                  {playerId, name, static_cast<std::int64_t>(version)});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<std::int32_t>();
    return std::optional<std::int32_t>(Clamp32(rows->front().Int(0)));
}

// Inserts the row with write_seq 1 or, if it exists, replaces the value and raises the sequence,
// so the second write returns 2. It goes through Query and not Execute because RETURNING hands
// back a row. Call it inside Store::Write, since Store passes on the recorded changes only after a
// committed transaction.
Outcome<Done> StoreTransaction::SetStatistic(const std::string& playerId, const std::string& name,
                                             std::uint32_t version, std::int32_t value,
                                             std::int64_t now) {
    auto rows = db_.Query(
        "INSERT INTO statistics (player_id, name, version, value, updated_at, write_seq) "
        "VALUES (?, ?, ?, ?, ?, 1) "
        "ON CONFLICT (player_id, name, version) DO UPDATE SET value = excluded.value, "
        "updated_at = excluded.updated_at, write_seq = statistics.write_seq + 1 "
        "RETURNING write_seq",
        {playerId, name, static_cast<std::int64_t>(version), static_cast<std::int64_t>(value),
         now});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return StoreError{StoreFailure::kError, "statistic write returned no row"};
    // Noted only once the row is written. Store makes a new StoreTransaction for each attempt, so
    // changes from an attempt that was rolled back never reach the in-memory order. Until the
    // commit this entry also makes OrderOf refuse this board.
    statisticChanges_.push_back(
        StatisticChange{name, version, playerId, value, rows->front().Int(0)});
    return Done{};
}

// Reads, adds and writes in separate statements, so on PostgreSQL the player has to be locked
// first, or two transactions adding at once would start from the same value. A statistic without a
// row counts as 0.
Outcome<std::int32_t> StoreTransaction::AddStatistic(const std::string& playerId,
                                                     const std::string& name, std::uint32_t version,
                                                     std::int32_t delta, std::int64_t now) {
    auto current = GetStatistic(playerId, name, version);
    if (!current)
        return current.error();
    // Added in 64 bits and then limited: 2147483640 plus 100 gives 2147483647 and does not
    // overflow. The limited value is both stored and returned.
    const std::int32_t next = Clamp32(static_cast<std::int64_t>(current->value_or(0)) + delta);
    auto set = SetStatistic(playerId, name, version, next, now);
    if (!set)
        return set.error();
    return next;
}

// Uses the in-memory order when there is one and ranks in SQL otherwise, which includes the starts
// TopFromIndex leaves to the index. Positions count from 0: with start 20 the first entry gets
// position 20, the next 21.
Outcome<std::vector<LeaderboardEntry>> StoreTransaction::LeaderboardTop(const std::string& name,
                                                                        std::uint32_t version,
                                                                        std::int64_t start,
                                                                        std::int64_t count) {
    if (auto order = LeaderboardOrders::TopFromIndex(db_.Dialect(), start)
                         ? nullptr
                         : OrderOf(name, version)) {
        auto list = order->Top(start, count);
        if (auto named = FillDisplayNames(list); !named)
            return named.error();
        return list;
    }
    // LIMIT and OFFSET need a complete order to give stable pages, so player_id settles equal
    // values. The sort has to stay the same as the one in Store::LoadOrder.
    auto rows = db_.Query(
        "SELECT s.player_id, s.value, p.display_name FROM statistics s "
        "JOIN players p ON p.id = s.player_id WHERE s.name = ? AND s.version = ? "
        "ORDER BY s.value DESC, s.player_id ASC LIMIT ? OFFSET ?",
        {name, static_cast<std::int64_t>(version), count, start});
    if (!rows)
        return rows.error();
    std::vector<LeaderboardEntry> list;
    std::int64_t position = start;
    for (const auto& row : *rows)
        list.push_back(LeaderboardEntry{position++, row.Text(2), row.Text(0), Clamp32(row.Int(1))});
    return list;
}

// In the SQL below, the list begins with the player and continues downwards for up to count
// entries; nobody ranked ahead is included. A player without this statistic gets an empty list and
// no error.
Outcome<std::vector<LeaderboardEntry>> StoreTransaction::LeaderboardAround(
    const std::string& name, std::uint32_t version, const std::string& playerId,
    std::int64_t count) {
    if (auto order = OrderOf(name, version)) {
        auto list = order->Around(playerId, count);
        if (auto named = FillDisplayNames(list); !named)
            return named.error();
        return list;
    }
    auto own = GetStatistic(playerId, name, version);
    if (!own)
        return own.error();
    if (!own->has_value())
        return std::vector<LeaderboardEntry>{};
    const std::int64_t value = **own;
    // Two plain ranges of the (name, version, value, player) index rather than one OR, so a
    // plan prepared once for any value still walks the index.
    const auto v = static_cast<std::int64_t>(version);
    // Counts those with a higher value plus those tied with a smaller id. For a=50, b=40, c=40,
    // d=40, e=30 and player c, that is 1 (a) plus 1 (b), so c stands at position 2.
    auto ahead = db_.Query(
        "SELECT (SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ? AND value > ?) + "
        "(SELECT COUNT(*) FROM statistics WHERE name = ? AND version = ? AND value = ? AND "
        "player_id < ?)",
        {name, v, value, name, v, value, playerId});
    if (!ahead)
        return ahead.error();
    // No check for an empty result is needed: a SELECT of two counts without a FROM always gives
    // one row.
    const std::int64_t position = ahead->front().Int(0);
    // Continues the standings from the player: first the ties from its own id on, then the lower
    // values. Each half may fill the whole answer, so each is limited to count, and the outer
    // limit cuts up to twice count back down. The outer sort is needed because UNION ALL promises
    // no order. For player c above and count 2, the halves give c, d and e, and the result is c at
    // 2 and d at 3.
    auto rows = db_.Query(
        "SELECT player_id, value, display_name FROM ("
        "SELECT * FROM (SELECT s.player_id, s.value, p.display_name FROM statistics s "
        "JOIN players p ON p.id = s.player_id WHERE s.name = ? AND s.version = ? AND "
        "s.value = ? AND s.player_id >= ? ORDER BY s.player_id ASC LIMIT ?) AS tied "
        "UNION ALL "
        "SELECT * FROM (SELECT s.player_id, s.value, p.display_name FROM statistics s "
        "JOIN players p ON p.id = s.player_id WHERE s.name = ? AND s.version = ? AND "
        "s.value < ? ORDER BY s.value DESC, s.player_id ASC LIMIT ?) AS below"
        ") AS around ORDER BY value DESC, player_id ASC LIMIT ?",
        {name, v, value, playerId, count, name, v, value, count, count});
    if (!rows)
        return rows.error();
    std::vector<LeaderboardEntry> list;
    std::int64_t next = position;
    for (const auto& row : *rows)
        list.push_back(LeaderboardEntry{next++, row.Text(2), row.Text(0), Clamp32(row.Int(1))});
    return list;
}

// Null sends the caller to SQL. That happens when Store passed no orders, as in ReadStatement,
// when Find has none ready, and when this transaction has written to the same board: memory learns
// of a write after the commit, while a query already sees it. Writes to another name or version do
// not matter.
std::shared_ptr<const LeaderboardOrder> StoreTransaction::OrderOf(const std::string& name,
                                                                  std::uint32_t version) {
    if (orders_ == nullptr)
        return nullptr;
    for (const auto& change : statisticChanges_)
        if (change.name == name && change.version == version)
            return nullptr;
    return orders_->Find(name, version);
}

// Changes the entries in place, and only after the query has succeeded, so a caller can repeat the
// call after an error. An empty list costs no query.
Outcome<Done> StoreTransaction::FillDisplayNames(std::vector<LeaderboardEntry>& entries) {
    if (entries.empty())
        return Done{};
    // The ids go as one JSON array, so one prepared statement serves every length.
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& entry : entries)
        ids.push_back(entry.playerId);
    // PostgreSQL needs the bound text cast to json before it can be unpacked; SQLite's json_each
    // takes the text directly and offers the elements in its value column.
    const char* sql =
        db_.Dialect() == "postgres"
            ? "SELECT id, display_name FROM players WHERE id IN "
              "(SELECT json_array_elements_text(?::json))"
            : "SELECT id, display_name FROM players WHERE id IN (SELECT value FROM json_each(?))";
    const SqlParams params{ids.dump()};
    auto rows = db_.Query(sql, params);
    if (!rows)
        return rows.error();
    // The query returns players in no fixed order, so names are matched by id and the ranking of
    // entries stays untouched. An entry whose player was not found keeps the name it came with.
    std::unordered_map<std::string, std::string> names;
    for (const auto& row : *rows)
        names.emplace(row.Text(0), row.Text(1));
    for (auto& entry : entries)
        if (auto it = names.find(entry.playerId); it != names.end())
            entry.displayName = it->second;
    return Done{};
}

// instance_id settles equal purchase dates, so the order is the same on every call. ReadHoldings
// sorts its inventory in the same way.
Outcome<std::vector<ItemInstance>> StoreTransaction::GetInventory(const std::string& playerId) {
    auto rows = db_.Query(std::string("SELECT ") + kItemColumns +
                              " FROM inventory WHERE player_id = ? ORDER BY purchase_date, "
                              "instance_id",
                          {playerId});
    if (!rows)
        return rows.error();
    std::vector<ItemInstance> list;
    for (const auto& row : *rows)
        list.push_back(ReadItem(row));
    return list;
}

// The player is part of the condition, so an instance that belongs to someone else is reported as
// not found.
Outcome<std::optional<ItemInstance>> StoreTransaction::FindItemInstance(
    const std::string& playerId, const std::string& instanceId) {
    auto rows = db_.Query(std::string("SELECT ") + kItemColumns +
                              " FROM inventory WHERE player_id = ? AND instance_id = ?",
                          {playerId, instanceId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<ItemInstance>();
    return std::optional<ItemInstance>(ReadItem(rows->front()));
}

// Unset uses, currency and price are stored as null and read back as unset. An unset purchase date
// is stored as 0, and ReadItem then returns 0.
Outcome<Done> StoreTransaction::AddItem(const std::string& playerId, const ItemInstance& item) {
    auto changed = db_.Execute(
        "INSERT INTO inventory (instance_id, player_id, item_id, item_class, display_name, "
        "remaining_uses, purchase_date, unit_currency, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "?)",
        {item.itemInstanceId, playerId, item.itemId, item.itemClass, item.displayName,
         OptionalInt(item.remainingUses), item.purchaseDate.value_or(0),
         Optional(item.unitCurrency), OptionalInt(item.unitPrice)});
    if (!changed)
        return changed.error();
    return Done{};
}

// Selects by instance alone and returns Done even if no row matched. A caller that needs to know
// the owner, or whether the item exists, has to ask FindItemInstance first in the same
// transaction.
Outcome<Done> StoreTransaction::SetRemainingUses(const std::string& instanceId, std::int32_t uses) {
    auto changed = db_.Execute("UPDATE inventory SET remaining_uses = ? WHERE instance_id = ?",
                               {static_cast<std::int64_t>(uses), instanceId});
    if (!changed)
        return changed.error();
    return Done{};
}

// True for the call that removed the row. A repeated call, or one naming the wrong player, gives
// false, so the caller can tell whether there was something to take away.
Outcome<bool> StoreTransaction::RemoveItem(const std::string& playerId,
                                           const std::string& instanceId) {
    auto changed = db_.Execute("DELETE FROM inventory WHERE player_id = ? AND instance_id = ?",
                               {playerId, instanceId});
    if (!changed)
        return changed.error();
    return *changed == 1;
}

// An unknown player and a player without data both give an empty map.
Outcome<std::map<std::string, UserDataRecord>> StoreTransaction::GetReadOnlyData(
    const std::string& playerId) {
    auto rows = db_.Query("SELECT key, value, last_updated FROM read_only_data WHERE player_id = ?",
                          {playerId});
    if (!rows)
        return rows.error();
    std::map<std::string, UserDataRecord> data;
    for (const auto& row : *rows)
        data[row.Text(0)] = UserDataRecord{row.Text(1), row.Int(2)};
    return data;
}

// Replaces one key and its time; the player's other keys stay as they are.
Outcome<Done> StoreTransaction::SetReadOnlyData(const std::string& playerId, const std::string& key,
                                                const std::string& value, std::int64_t now) {
    auto changed = db_.Execute(
        "INSERT INTO read_only_data (player_id, key, value, last_updated) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, "
        "last_updated = excluded.last_updated",
        {playerId, key, value, now});
    if (!changed)
        return changed.error();
    return Done{};
}

// Counters keep all 64 bits and are not limited like statistics. An empty result means the counter
// was never set, which differs from 0.
Outcome<std::optional<std::int64_t>> StoreTransaction::GetCounter(const std::string& playerId,
                                                                  const std::string& name) {
    auto rows = db_.Query("SELECT value FROM player_counters WHERE player_id = ? AND name = ?",
                          {playerId, name});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(rows->front().Int(0));
}

// Stores the given value and does not add to the old one. To count up, lock the player, read with
// GetCounter and write the sum in one transaction.
Outcome<Done> StoreTransaction::SetCounter(const std::string& playerId, const std::string& name,
                                           std::int64_t value) {
    auto changed = db_.Execute(
        "INSERT INTO player_counters (player_id, name, value) VALUES (?, ?, ?) "
        "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value",
        {playerId, name, value});
    if (!changed)
        return changed.error();
    return Done{};
}

// A currency without a row is missing from the map and not listed as 0; ChangeBalance treats such
// a currency as starting from 0.
Outcome<VirtualCurrencyBalances> StoreTransaction::GetBalances(const std::string& playerId) {
    auto rows = db_.Query("SELECT code, amount FROM balances WHERE player_id = ?", {playerId});
    if (!rows)
        return rows.error();
    VirtualCurrencyBalances balances;
    for (const auto& row : *rows)
        balances.balances[row.Text(0)] = Clamp32(row.Int(1));
    return balances;
}

// Takes no lock, so on PostgreSQL the values may be changed by another transaction right after
// they are read. Use LockAndReadHoldings when a write will be based on them.
Outcome<PlayerHoldings> StoreTransaction::ReadHoldings(const std::string& playerId,
                                                       const PlayerHoldings::Parts& parts) {
    return ReadHoldings(playerId, parts, false);
}

// Unlike LockPlayer, this does not report whether the player exists; an unknown player simply has
// empty holdings.
Outcome<PlayerHoldings> StoreTransaction::LockAndReadHoldings(const std::string& playerId,
                                                              const PlayerHoldings::Parts& parts) {
    return ReadHoldings(playerId, parts, true);
}

// Gathers the requested parts into one batch, so the database is asked once and not once per part.
// The lock goes in first, which means the reads behind it run while it is held. In the result, a
// part that was not requested stays unset, and a requested part without rows is present but empty.
Outcome<PlayerHoldings> StoreTransaction::ReadHoldings(const std::string& playerId,
                                                       const PlayerHoldings::Parts& parts,
                                                       bool lockFirst) {
    // Static because the batch is built from views of the SQL text, which must still exist when
    // Batch runs.
    static const std::string kInventory =
        std::string("SELECT ") + kItemColumns +
        " FROM inventory WHERE player_id = ? ORDER BY purchase_date, instance_id";
    enum class Part {
        kLock,
        kSession,
        kInventory,
        kBalances,
        kReadOnlyData,
        kStatistics,
        kTitleVersion
    };
    std::vector<SqlStatement> batch;
    // Runs parallel to batch: order[i] says what result i means. Adding through the lambda below
    // keeps both the same length.
    std::vector<Part> order;
    const auto add = [&](Part part, std::string_view sql, SqlParams params) {
        batch.push_back(SqlStatement{sql, std::move(params)});
        order.push_back(part);
    };
    // The row lock of LockPlayer. On SQLite the write transaction's BEGIN IMMEDIATE already
    // holds the only write lock and the existence check's answer is not used here, so nothing
    // runs for it.
    if (lockFirst && db_.Dialect() != "sqlite")
        add(Part::kLock, "UPDATE players SET lock_seq = lock_seq + 1 WHERE id = ?", {playerId});
    // The one part that inserts a row, so it needs a write transaction. It saves the separate
    // round trip of AddSession.
    if (parts.addSession)
        add(Part::kSession,
            "INSERT INTO sessions (ticket_hash, player_id, expires_at) VALUES (?, ?, ?)",
            {parts.addSession->ticketHash, playerId, parts.addSession->expiresAt});
    if (parts.inventory)
        add(Part::kInventory, kInventory, {playerId});
    if (parts.balances)
        add(Part::kBalances, "SELECT code, amount FROM balances WHERE player_id = ?", {playerId});
    if (parts.readOnlyData)
        add(Part::kReadOnlyData,
            "SELECT key, value, last_updated FROM read_only_data WHERE player_id = ?", {playerId});
    // Declared outside the branch because the batch refers to its text until Batch has run. For
    // the same reason it is added only when complete, since appending could move the characters.
    std::string named;
    // A request for all statistics wins over a list of names. It returns every version, whereas
    // the named form below reads version 0 alone.
    if (parts.allStatistics) {
        add(Part::kStatistics,
            "SELECT name, version, value FROM statistics WHERE player_id = ? ORDER BY name, "
            "version",
            {playerId});
    } else if (!parts.statistics.empty()) {
        named =
            "SELECT name, version, value FROM statistics WHERE player_id = ? AND version = 0 "
            "AND name IN (?";
        SqlParams params{playerId};
        // The text already holds the placeholder of the first name, so that pass adds just the
        // parameter. Three names end up as "(?, ?, ?)" with four parameters, the player id being
        // the first.
        for (std::size_t i = 0; i < parts.statistics.size(); ++i) {
            named += i == 0 ? "" : ", ?";
            params.emplace_back(parts.statistics[i]);
        }
        named += ") ORDER BY name";
        add(Part::kStatistics, named, std::move(params));
    }
    // Fetched along with the rest so that a later title read in this transaction finds the version
    // without a query. It is left out where the cache would not be used or the version is already
    // known.
    if (titleCache_ != nullptr && !titleWritten_ && !titleVersion_)
        add(Part::kTitleVersion, "SELECT version FROM title_content_version WHERE id = 1", {});
    PlayerHoldings holdings;
    // Nothing was requested and the title version was not needed, so the database is not asked at
    // all.
    if (batch.empty())
        return holdings;
    auto results = db_.Batch(batch);
    if (!results)
        return results.error();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& rows = (*results)[i];
        switch (order[i]) {
            // These two are run for their effect and return nothing to keep; a failure has already
            // ended the call above.
            case Part::kLock:
            case Part::kSession:
                break;
            case Part::kInventory:
                // Created before the loop, so an inventory without items comes back as an empty
                // list and not as one that was never requested. The other parts do the same.
                holdings.inventory.emplace();
                for (const auto& row : rows)
                    holdings.inventory->push_back(ReadItem(row));
                break;
            case Part::kBalances:
                holdings.balances.emplace();
                for (const auto& row : rows)
                    holdings.balances->balances[row.Text(0)] = Clamp32(row.Int(1));
                break;
            case Part::kReadOnlyData:
                holdings.readOnlyData.emplace();
                for (const auto& row : rows)
                    (*holdings.readOnlyData)[row.Text(0)] = UserDataRecord{row.Text(1), row.Int(2)};
                break;
            case Part::kStatistics:
                holdings.statistics.emplace();
                for (const auto& row : rows)
                    holdings.statistics->push_back(StatisticValue{
                        row.Text(0), Clamp32(row.Int(2)), static_cast<std::uint32_t>(row.Int(1))});
                break;
            case Part::kTitleVersion:
                // Without a version row titleVersion_ stays unset, and TitleVersion will ask again
                // when title content is read.
                if (!rows.empty())
                    titleVersion_ = rows.front().Int(0);
                break;
        }
    }
    return holdings;
}

// Adds delta, which may be negative, and returns the new balance, or an empty result when it would
// leave the range 0 to 2147483647. With 30 in the account, -50 is refused and writes no ledger
// row; -10 gives 20 and a ledger row from 30 to 20.
Outcome<std::optional<std::int32_t>> StoreTransaction::ChangeBalance(const std::string& playerId,
                                                                     const std::string& code,
                                                                     std::int32_t delta,
                                                                     const std::string& reason,
                                                                     std::int64_t now) {
    // The condition sits in the update itself, so two concurrent spends cannot both pass it.
    const auto d = static_cast<std::int64_t>(delta);
    // PostgreSQL writes the ledger row in the same statement, saving a round trip.
    const bool logTogether = db_.Dialect() == "postgres";
    // Both forms return one row on success and none when no balance matched, so the code below can
    // treat them alike. In the combined form the ledger insert selects from the changed row, so a
    // refused change logs nothing. The update returns the amount after the change, which is why
    // the old one is found by subtracting delta. The casts fix the types of the placeholders in
    // the select list.
    const char* update =
        logTogether
            ? "WITH changed AS (UPDATE balances SET amount = amount + ? WHERE player_id = ? AND "
              "code = ? AND amount + ? >= 0 AND amount + ? <= 2147483647 "
              "RETURNING player_id, code, amount) "
              "INSERT INTO ledger (player_id, code, delta, reason, before_amount, after_amount, "
              "at) SELECT player_id, code, ?::bigint, ?::text, amount - ?::bigint, amount, "
              "?::bigint FROM changed RETURNING after_amount"
            : "UPDATE balances SET amount = amount + ? WHERE player_id = ? AND code = ? "
              "AND amount + ? >= 0 AND amount + ? <= 2147483647 RETURNING amount";
    // The values follow the question marks from left to right: delta is bound three times for the
    // update and, on PostgreSQL, twice more for the ledger's delta and before_amount.
    const SqlParams params = logTogether ? SqlParams{d, playerId, code, d, d, d, reason, d, now}
                                         : SqlParams{d, playerId, code, d, d};
    auto rows = db_.Query(update, params);
    if (!rows)
        return rows.error();
    if (rows->empty()) {
        // Either the change is out of range or the player has no row for this code yet: the
        // row is added (at 0) only in the second case, and the update tried once more.
        auto seeded = db_.Execute(
            "INSERT INTO balances (player_id, code, amount) VALUES (?, ?, 0) "
            "ON CONFLICT DO NOTHING",
            {playerId, code});
        if (!seeded)
            return seeded.error();
        // Nothing was inserted, so the row was already there and the update had refused the
        // amount.
        if (*seeded == 0)
            return std::optional<std::int32_t>();
        // The row now stands at 0. A first change of +100 succeeds and is logged from 0 to 100; a
        // first change of -5 is refused again, leaving the new row at 0.
        rows = db_.Query(update, params);
        if (!rows)
            return rows.error();
        if (rows->empty())
            return std::optional<std::int32_t>();
    }
    const std::int64_t after = rows->front().Int(0);
    if (logTogether)
        return std::optional<std::int32_t>(Clamp32(after));
    // A second statement in the same transaction, so a failure here makes Store roll back the
    // balance change as well.
    auto logged = db_.Execute(
        "INSERT INTO ledger (player_id, code, delta, reason, before_amount, after_amount, at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {playerId, code, d, reason, after - d, after, now});
    if (!logged)
        return logged.error();
    return std::optional<std::int32_t>(Clamp32(after));
}

// Sorted by id and not by time, since several changes can carry the same at. The whole ledger of
// the player is returned, without a limit.
Outcome<std::vector<LedgerEntry>> StoreTransaction::GetLedger(const std::string& playerId) {
    auto rows = db_.Query(
        "SELECT player_id, code, delta, reason, before_amount, after_amount, at FROM ledger "
        "WHERE player_id = ? ORDER BY id",
        {playerId});
    if (!rows)
        return rows.error();
    std::vector<LedgerEntry> list;
    for (const auto& row : *rows)
        list.push_back(LedgerEntry{row.Text(0), row.Text(1), row.Int(2), row.Text(3), row.Int(4),
                                   row.Int(5), row.Int(6)});
    return list;
}

// An empty result tells the title readers to leave the cache alone, both for reading and for
// storing. The version is queried once and then kept, so later title reads in this transaction use
// the same cache key.
Outcome<std::optional<std::int64_t>> StoreTransaction::TitleVersion() {
    // Tested before the remembered version, so a version read ahead of a write in this transaction
    // is not used after it.
    if (titleCache_ == nullptr || titleWritten_)
        return std::optional<std::int64_t>();
    if (titleVersion_)
        return titleVersion_;
    auto rows = db_.Query("SELECT version FROM title_content_version WHERE id = 1");
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<std::int64_t>();
    titleVersion_ = rows->front().Int(0);
    return titleVersion_;
}

// The pattern GetCatalog and GetStore follow too: get the version, return the cached copy for it,
// else read the rows and cache them under it. The version is read before the rows on purpose.
// Should content change between the two, newer rows land under an older number that later readers
// no longer ask for; the other way round, old rows would be kept under the new number.
Outcome<std::map<std::string, std::string>> StoreTransaction::GetTitleData() {
    auto version = TitleVersion();
    if (!version)
        return version.error();
    if (*version)
        if (auto cached = titleCache_->TitleData(**version))
            return std::move(*cached);
    auto rows = db_.Query("SELECT key, value FROM title_data");
    if (!rows)
        return rows.error();
    std::map<std::string, std::string> data;
    for (const auto& row : *rows)
        data[row.Text(0)] = row.Text(1);
    if (*version)
        titleCache_->PutTitleData(**version, data);
    return data;
}

Outcome<Done> StoreTransaction::SetTitleData(const std::string& key, const std::string& value) {
    // From here on this transaction reads title content from the database, so it sees its own
    // change, and content that is not yet committed never enters the shared cache.
    titleWritten_ = true;
    auto changed = db_.Execute(
        "INSERT INTO title_data (key, value) VALUES (?, ?) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        {key, value});
    if (!changed)
        return changed.error();
    return Done{};
}

Outcome<std::vector<CatalogItem>> StoreTransaction::GetCatalog() {
    auto version = TitleVersion();
    if (!version)
        return version.error();
    if (*version)
        if (auto cached = titleCache_->Catalog(**version))
            return std::move(*cached);
    auto list = LoadCatalog();
    // A failed load is returned as it is and not cached, so the next call tries again.
    if (list && *version)
        titleCache_->PutCatalog(**version, *list);
    return list;
}

// Sorted by position, with item_id settling ties. One unreadable body fails the whole catalog, so
// a list with gaps is never returned or cached.
Outcome<std::vector<CatalogItem>> StoreTransaction::LoadCatalog() {
    auto rows = db_.Query("SELECT body FROM catalog_items ORDER BY position, item_id");
    if (!rows)
        return rows.error();
    std::vector<CatalogItem> list;
    for (const auto& row : *rows) {
        auto item = ParseBody<CatalogItem>(row.Text(0));
        if (!item)
            return item.error();
        list.push_back(std::move(*item));
    }
    return list;
}

// With a usable version the item comes from the cached catalog, and a miss fills that cache for
// all items. Without one, for instance after a title write in this transaction, a single row is
// read. An unknown item gives an empty result on both ways.
Outcome<std::optional<CatalogItem>> StoreTransaction::FindCatalogItem(const std::string& itemId) {
    auto version = TitleVersion();
    if (!version)
        return version.error();
    if (*version) {
        if (auto cached = titleCache_->CatalogItemOf(**version, itemId))
            return std::move(*cached);
        // The whole catalog is small and read again only after a change, so one miss loads it.
        auto catalog = LoadCatalog();
        if (!catalog)
            return catalog.error();
        // Has to come before the loop, which moves the found item out of this list.
        titleCache_->PutCatalog(**version, *catalog);
        for (auto& item : *catalog)
            if (item.itemId == itemId)
                return std::optional<CatalogItem>(std::move(item));
        return std::optional<CatalogItem>();
    }
    auto rows = db_.Query("SELECT body FROM catalog_items WHERE item_id = ?", {itemId});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<CatalogItem>();
    auto item = ParseBody<CatalogItem>(rows->front().Text(0));
    if (!item)
        return item.error();
    return std::optional<CatalogItem>(std::move(*item));
}

// The item itself is stored as JSON; its id and position sit in columns beside it for lookup and
// sorting. Writing an existing id replaces the position together with the body.
Outcome<Done> StoreTransaction::PutCatalogItem(const CatalogItem& item, std::int64_t position) {
    titleWritten_ = true;
    auto changed = db_.Execute(
        "INSERT INTO catalog_items (item_id, position, body) VALUES (?, ?, ?) "
        "ON CONFLICT (item_id) DO UPDATE SET position = excluded.position, body = excluded.body",
        {item.itemId, position, nlohmann::json(item).dump()});
    if (!changed)
        return changed.error();
    return Done{};
}

// Cached for each store separately. A store id without rows gives an empty list, and that is
// handed to the cache like any other list.
Outcome<std::vector<StoreItem>> StoreTransaction::GetStore(const std::string& storeId) {
    auto version = TitleVersion();
    if (!version)
        return version.error();
    if (*version)
        if (auto cached = titleCache_->StoreOf(**version, storeId))
            return std::move(*cached);
    auto rows = db_.Query(
        "SELECT body FROM store_items WHERE store_id = ? ORDER BY position, item_id", {storeId});
    if (!rows)
        return rows.error();
    std::vector<StoreItem> list;
    for (const auto& row : *rows) {
        auto item = ParseBody<StoreItem>(row.Text(0));
        if (!item)
            return item.error();
        list.push_back(std::move(*item));
    }
    if (*version)
        titleCache_->PutStore(**version, storeId, list);
    return list;
}

Outcome<std::optional<StoreItem>> StoreTransaction::FindStoreItem(const std::string& storeId,
                                                                  const std::string& itemId) {
    auto version = TitleVersion();
    if (!version)
        return version.error();
    if (*version)
        if (auto cached = titleCache_->StoreItemOf(**version, storeId, itemId))
            return std::move(*cached);
    // GetStore also fills the cache for this store. It asks TitleVersion again, but a version
    // found above is remembered, so that costs no second query.
    auto offers = GetStore(storeId);
    if (!offers)
        return offers.error();
    // Searched from the end, so if two bodies name the same item, the offer with the later
    // position is the one returned.
    for (auto offer = offers->rbegin(); offer != offers->rend(); ++offer)
        if (offer->itemId == itemId)
            return std::optional<StoreItem>(std::move(*offer));
    return std::optional<StoreItem>();
}

// The key is the pair of store and item, so the same item can be offered in two stores with its
// own body and position in each.
Outcome<Done> StoreTransaction::PutStoreItem(const std::string& storeId, const StoreItem& item,
                                             std::int64_t position) {
    titleWritten_ = true;
    auto changed = db_.Execute(
        "INSERT INTO store_items (store_id, item_id, position, body) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (store_id, item_id) DO UPDATE SET position = excluded.position, "
        "body = excluded.body",
        {storeId, item.itemId, position, nlohmann::json(item).dump()});
    if (!changed)
        return changed.error();
    return Done{};
}

// Newest first, with news_id settling equal times so that the limit cuts at a stable place. News
// does not go through the title cache, which is why PutNews leaves titleWritten_ alone.
Outcome<std::vector<TitleNewsItem>> StoreTransaction::GetNews(std::int64_t limit) {
    auto rows = db_.Query(
        "SELECT title, body, timestamp FROM news ORDER BY timestamp DESC, news_id LIMIT ?",
        {limit});
    if (!rows)
        return rows.error();
    std::vector<TitleNewsItem> list;
    for (const auto& row : *rows)
        list.push_back(TitleNewsItem{row.Text(0), row.Text(1), row.Int(2)});
    return list;
}

// Writing an id again replaces title, body and time, so a corrected entry can also move to another
// place in the list.
Outcome<Done> StoreTransaction::PutNews(const std::string& newsId, const TitleNewsItem& item) {
    auto changed = db_.Execute(
        "INSERT INTO news (news_id, title, body, timestamp) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (news_id) DO UPDATE SET title = excluded.title, body = excluded.body, "
        "timestamp = excluded.timestamp",
        {newsId, item.title, item.body, item.timestamp});
    if (!changed)
        return changed.error();
    return Done{};
}

// Only adds rows; the id is not given here, so the table has to supply it.
Outcome<Done> StoreTransaction::AddPlayerEvent(const PlayerEvent& event) {
    auto changed =
        db_.Execute("INSERT INTO player_events (player_id, name, body, at) VALUES (?, ?, ?, ?)",
                    {event.playerId, event.name, event.body, event.at});
    if (!changed)
        return changed.error();
    return Done{};
}

// Sorted by that id, which keeps events with the same time in a fixed order.
Outcome<std::vector<PlayerEvent>> StoreTransaction::GetPlayerEvents(const std::string& playerId) {
    auto rows = db_.Query(
        "SELECT player_id, name, body, at FROM player_events WHERE player_id = ? ORDER BY id",
        {playerId});
    if (!rows)
        return rows.error();
    std::vector<PlayerEvent> list;
    for (const auto& row : *rows)
        list.push_back(PlayerEvent{row.Text(0), row.Text(1), row.Text(2), row.Int(3)});
    return list;
}

// One token is kept for each player and platform, so a new one replaces the old and the player's
// other platforms are not affected.
Outcome<Done> StoreTransaction::SetPushToken(const std::string& playerId,
                                             const std::string& platform, const std::string& token,
                                             std::int64_t now) {
    auto changed = db_.Execute(
        "INSERT INTO push_tokens (player_id, platform, token, at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (player_id, platform) DO UPDATE SET token = excluded.token, at = excluded.at",
        {playerId, platform, token, now});
    if (!changed)
        return changed.error();
    return Done{};
}

Outcome<std::optional<std::string>> StoreTransaction::GetPushToken(const std::string& playerId,
                                                                   const std::string& platform) {
    auto rows = db_.Query("SELECT token FROM push_tokens WHERE player_id = ? AND platform = ?",
                          {playerId, platform});
    if (!rows)
        return rows.error();
    if (rows->empty())
        return std::optional<std::string>();
    return std::optional<std::string>(rows->front().Text(0));
}

// True for the call that records the receipt, false if the insert meets one already stored, which
// keeps its first player and product. Use it in the transaction that grants the purchase: if the
// grant fails, the rollback also frees the receipt for another try.
Outcome<bool> StoreTransaction::UseReceipt(const std::string& store, const std::string& token,
                                           const std::string& playerId,
                                           const std::string& productId, std::int64_t now) {
    auto changed = db_.Execute(
        "INSERT INTO receipts (store, token, player_id, product_id, at) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING",
        {store, token, playerId, productId, now});
    if (!changed)
        return changed.error();
    return *changed == 1;
}

// A value stored exactly at the limit stays. Once a row is deleted, UseSignedValue would accept
// that value again, so the limit must lie further back than the time for which such values are
// still honoured.
Outcome<std::int64_t> StoreTransaction::DeleteSignedValuesBefore(std::int64_t at) {
    return db_.Execute("DELETE FROM signed_values WHERE at < ?", {at});
}

// Works like UseReceipt: the insert itself is the test, so of two calls with the same value at the
// same moment one gets true and the other false, with no gap between checking and recording.
Outcome<bool> StoreTransaction::UseSignedValue(const std::string& playerId,
                                               const std::string& value, std::int64_t now) {
    auto changed = db_.Execute(
        "INSERT INTO signed_values (player_id, value, at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
        {playerId, value, now});
    if (!changed)
        return changed.error();
    return *changed == 1;
}

}  // namespace backend
