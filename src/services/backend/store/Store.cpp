/*
 * Opens the pool of connections, lends them to threads, applies the schema migrations and answers
 * standings from memory where it can. Open fills idle_ with raw pointers to databases that
 * connections_ owns; on SQLite with more than one connection the first leaves idle_ and is kept
 * for writing. Acquire and Release pass the idle ones around under mutex_. Standings come from
 * orders_, whose loader is LoadOrder, and that works on a connection outside the pool. Migrate has
 * to run before the tables it creates can be queried.
 */
#include "services/backend/store/Store.h"

#include "services/backend/store/MigrationData.h"
#include "services/backend/store/NameKey.h"
#include "services/backend/store/SqliteDatabase.h"
#include "services/backend/store/WalCheckpointer.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <set>

namespace backend {

// One flag per thread, so a write on one thread does not stop another thread from trying the
// writer's connection.
thread_local bool Store::holdsWriter_ = false;

// Defined here because the header only declares WalCheckpointer, and destroying checkpointer_
// needs the whole type.
Store::~Store() = default;

// A count of 0 is raised to 1. With SQLite and 4 connections, 1 becomes the writer and 3 stay in
// idle_; with 1 connection there is no separate writer and reads and writes share it. An error at
// any step drops the half-built store together with the connections opened so far.
Outcome<std::unique_ptr<Store>> Store::Open(const std::string& url, std::size_t connections,
                                            WalCheckpointSettings wal) {
    std::unique_ptr<Store> store(new Store());
    connections = std::max<std::size_t>(connections, 1);
    for (std::size_t i = 0; i < connections; ++i) {
        auto database = OpenDatabase(url);
        if (!database)
            return database.error();
        store->dialect_ = (*database)->Dialect();
        store->idle_.push_back(database->get());
        store->connections_.push_back(std::move(*database));
    }
    if (store->dialect_ == "sqlite" && store->connections_.size() > 1) {
        store->writerDb_ = store->idle_.front();
        store->idle_.erase(store->idle_.begin());
    }
    store->url_ = url;
    if (store->writerDb_ != nullptr && wal.startPages > 0) {
        auto started = store->StartCheckpointer(wal);
        if (!started)
            return started.error();
    }
    // The loader keeps a plain pointer to the Store. It stays valid after the return because the
    // Store lives on the heap and only the unique_ptr moves.
    Store* self = store.get();
    store->orders_.SetLoader([self](const std::string& name, std::uint32_t version) {
        return self->LoadOrder(name, version);
    });
    return store;
}

// Returns Done without a checkpointer when the writer is not SQLite or has no write-ahead log;
// SQLite's own checkpointing then stays in place. Errors are kept for a log limit or a connection
// that could not be set up.
Outcome<Done> Store::StartCheckpointer(WalCheckpointSettings settings) {
    auto* writer = dynamic_cast<SqliteDatabase*>(writerDb_);
    if (writer == nullptr || !writer->InWalMode())
        return Done{};
    // Room for a usual round between checkpoints; a file grown past it by a large
    // transaction is cut back once the log starts over.
    auto limited = writer->LimitWalFile(std::min(settings.limitPages, 2 * settings.startPages));
    if (!limited)
        return limited.error();
    auto copier = OpenDatabase(url_);
    if (!copier)
        return copier.error();
    // Checked before release() below, so ownership is given up only when the cast is known to
    // hold; otherwise the unique_ptr still closes the connection.
    if (dynamic_cast<SqliteDatabase*>(copier->get()) == nullptr)
        return Done{};
    std::unique_ptr<SqliteDatabase> own(static_cast<SqliteDatabase*>(copier->release()));
    // The checkpointer borrows the writer, which connections_ keeps owning, but owns its second
    // connection outright.
    checkpointer_ = std::make_unique<WalCheckpointer>(*writer, std::move(own), settings);
    return Done{};
}

Outcome<std::vector<LeaderboardEntry>> Store::LeaderboardTop(const std::string& name,
                                                             std::uint32_t version,
                                                             std::int64_t start,
                                                             std::int64_t count) {
    // A null order means the database ranks the page, either because TopFromIndex prefers the
    // index for this start or because Find has no order to give.
    auto order =
        LeaderboardOrders::TopFromIndex(dialect_, start) ? nullptr : orders_.Find(name, version);
    if (!order)
        return Read(
            [&](StoreTransaction& tx) { return tx.LeaderboardTop(name, version, start, count); });
    auto list = order->Top(start, count);
    // A busy database makes ReadStatement call this again with the same list, which works because
    // FillDisplayNames changes no entry until its query has succeeded.
    auto named = ReadStatement([&](StoreTransaction& tx) { return tx.FillDisplayNames(list); });
    if (!named)
        return named.error();
    return list;
}

Outcome<std::vector<LeaderboardEntry>> Store::LeaderboardAround(const std::string& name,
                                                                std::uint32_t version,
                                                                const std::string& playerId,
                                                                std::int64_t count) {
    auto order = orders_.Find(name, version);
    if (!order)
        return Read([&](StoreTransaction& tx) {
            return tx.LeaderboardAround(name, version, playerId, count);
        });
    auto list = order->Around(playerId, count);
    auto named = ReadStatement([&](StoreTransaction& tx) { return tx.FillDisplayNames(list); });
    if (!named)
        return named.error();
    return list;
}

Outcome<LeaderboardOrders::Loaded> Store::LoadOrder(const std::string& name,
                                                    std::uint32_t version) {
    // Loads take turns, since they share one connection. It is opened by the first load and kept;
    // if opening fails, loaderDb_ stays empty and the next load tries again.
    std::lock_guard lock(loaderMutex_);
    if (!loaderDb_) {
        auto database = OpenDatabase(url_);
        if (!database)
            return database.error();
        loaderDb_ = std::move(*database);
    }
    Database& db = *loaderDb_;
    auto begun = db.BeginRead();
    if (!begun) {
        db.Rollback();
        return begun.error();
    }
    LeaderboardOrders::Loaded loaded;
    if (dialect_ == "postgres") {
        // Ties are broken by player id; in memory that is byte order. The column is collated
        // "C" by its migration; should it ever be otherwise, the order stays unused.
        auto collation = db.Query(
            "SELECT c.collname FROM pg_attribute a JOIN pg_collation c ON c.oid = a.attcollation "
            "WHERE a.attrelid = 'statistics'::regclass AND a.attname = 'player_id'");
        if (!collation) {
            db.Rollback();
            return collation.error();
        }
        loaded.byteOrder = !collation->empty() && (collation->front().Text(0) == "C" ||
                                                   collation->front().Text(0) == "POSIX");
    }
    // The same sort as the ranking queries of StoreTransaction, so a page from memory and a page
    // from SQL put tied players in the same order.
    auto rows = db.Query(
        "SELECT player_id, value, write_seq FROM statistics WHERE name = ? AND version = ? "
        "ORDER BY value DESC, player_id ASC",
        {name, static_cast<std::int64_t>(version)});
    // The read transaction has nothing to commit. It is ended before the result is examined, so a
    // failed query does not leave it open on the kept connection.
    db.Rollback();
    if (!rows)
        return rows.error();
    loaded.rows.reserve(rows->size());
    for (const auto& row : *rows) {
        // Saturates instead of wrapping: a stored 3000000000 is ranked as 2147483647.
        const auto value =
            std::clamp<std::int64_t>(row.Int(1), std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
        loaded.rows.push_back(StatisticChange{name, version, row.Text(0),
                                              static_cast<std::int32_t>(value), row.Int(2)});
    }
    return loaded;
}

// Blocks without a time limit until a connection is idle, so each Acquire needs its Release on
// every path. Taking from the back hands out the connection returned last.
Database* Store::Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !idle_.empty(); });
    Database* database = idle_.back();
    idle_.pop_back();
    return database;
}

void Store::Release(Database* database) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(database);
    }
    // One connection came back, so one waiter is enough; it is woken after the lock is dropped and
    // need not wait for it.
    available_.notify_one();
}

Outcome<std::vector<std::string>> Store::AppliedMigrations() {
    Database* db = Acquire();
    auto rows = db->Query("SELECT name FROM schema_migrations ORDER BY name");
    // Given back before the result is checked, so the error path returns the connection too.
    Release(db);
    if (!rows)
        return rows.error();
    std::vector<std::string> names;
    for (const auto& row : *rows)
        names.push_back(row.Text(0));
    return names;
}

namespace {

// Name keys folded the Unicode way; the keys stored before folded ASCII letters only. Every
// name is refolded in one transaction. Should two stored names now fold alike, the older
// account keeps the key and the other keeps its name with a key of its own (the name plus its
// player id, which no folded name can equal), so its name still blocks newcomers through the
// first one.
Outcome<Done> RefoldNameKeys(Database& db) {
    // Oldest first, with id settling equal times, which is what lets the older account claim a
    // shared key in the loop below.
    auto rows = db.Query(
        "SELECT id, display_name FROM players WHERE display_name IS NOT NULL "
        "ORDER BY created_at, id");
    if (!rows)
        return rows.error();
    // Cleared first, so no key still folded the old way collides with a new one.
    if (auto cleared = db.Execute("UPDATE players SET name_key = NULL"); !cleared)
        return cleared.error();
    std::set<std::string> taken;
    for (const auto& row : *rows) {
        const std::string id = row.Text(0);
        std::string key = NameKey(row.Text(1));
        // If p1 "Ann" and the later p2 "ANN" both fold to "ann", p1 stores "ann" and p2 stores
        // "ANN", the separator and "p2". A name that folds to nothing takes the same fallback.
        if (key.empty() || !taken.insert(key).second)
            key = row.Text(1) + '\x1f' + id;
        if (auto set = db.Execute("UPDATE players SET name_key = ? WHERE id = ?", {key, id}); !set)
            return set.error();
    }
    return Done{};
}

// A migration: a numbered SQL file of the dialect, or a step SQL cannot express (run for
// every dialect).
struct MigrationStep {
    std::string name;
    // Exactly one of sql and code is set. sql points into the list MigrationFiles() hands out,
    // which therefore has to outlive the steps.
    const std::string* sql = nullptr;
    Outcome<Done> (*code)(Database&) = nullptr;
};

std::vector<MigrationStep> MigrationSteps(const std::string& dialect) {
    std::vector<MigrationStep> steps;
    for (const auto& file : MigrationFiles())
        if (file.dialect == dialect)
            steps.push_back({file.name, &file.sql, nullptr});
    steps.push_back({"0005_name_keys_case_folded", nullptr, &RefoldNameKeys});
    // Names are compared as text, so the numbers need their leading zeros: "0005" sorts before
    // "0010", but "10" would sort before "2". Sorting last also puts the code step in its place
    // among the files.
    std::sort(steps.begin(), steps.end(),
              [](const MigrationStep& a, const MigrationStep& b) { return a.name < b.name; });
    return steps;
}

}  // namespace

// Each step has a transaction of its own, so when the third of five fails, the first two stay
// applied and the next call resumes at the third. The count covers this call alone. It uses a
// pooled connection and, unlike Run, does not retry a busy database.
Outcome<std::int64_t> Store::Migrate() {
    Database* db = Acquire();
    struct Releaser {
        Store* store;
        Database* db;
        ~Releaser() { store->Release(db); }
    } releaser{this, db};
    // Has to exist before the loop, whose first query looks up the step in it.
    auto created = db->ExecuteScript(
        "CREATE TABLE IF NOT EXISTS schema_migrations (name TEXT PRIMARY KEY, applied_at BIGINT "
        "NOT NULL)");
    if (!created)
        return created.error();
    std::int64_t applied = 0;
    for (const auto& step : MigrationSteps(dialect_)) {
        auto begun = db->BeginWrite();
        if (!begun)
            return begun.error();
        // A second process migrating at the same time waits here, then sees the row.
        if (dialect_ == "postgres") {
            auto locked = db->ExecuteScript("LOCK TABLE schema_migrations IN EXCLUSIVE MODE");
            if (!locked) {
                db->Rollback();
                return locked.error();
            }
        }
        auto seen = db->Query("SELECT name FROM schema_migrations WHERE name = ?", {step.name});
        if (!seen) {
            db->Rollback();
            return seen.error();
        }
        if (!seen->empty()) {
            db->Rollback();
            continue;
        }
        auto ran = step.sql != nullptr ? db->ExecuteScript(*step.sql) : step.code(*db);
        if (!ran) {
            db->Rollback();
            return StoreError{ran.error().kind, step.name + ": " + ran.error().message};
        }
        // Written in the step's own transaction, so a step and its record are committed together
        // or not at all, and a step that failed is tried again.
        auto recorded =
            db->Execute("INSERT INTO schema_migrations (name, applied_at) VALUES (?, ?)",
                        {step.name, static_cast<std::int64_t>(std::time(nullptr))});
        if (!recorded) {
            db->Rollback();
            return recorded.error();
        }
        auto committed = db->Commit();
        // Rolled back even here, so the connection does not return to the pool with a transaction
        // still open.
        if (!committed) {
            db->Rollback();
            return committed.error();
        }
        ++applied;
    }
    return applied;
}

}  // namespace backend
