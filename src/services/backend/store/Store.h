#pragma once
// The backend's storage: a small pool of connections to SQLite or PostgreSQL and the numbered
// migrations. Every operation runs in a transaction handed to a callback; a callback that
// returns an error rolls everything back.
// Leaderboards are ranked in memory, kept in step with the statistic writes this Store commits;
// a database therefore has one serving process (another process's writes are not seen there).

#include "services/backend/store/Database.h"
#include "services/backend/store/LeaderboardOrders.h"
#include "services/backend/store/StoreTransaction.h"
#include "services/backend/store/WalCheckpointSettings.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace backend {

class WalCheckpointer;

class Store {
  public:
    // `wal` applies to SQLite with more than one connection (a pool with a writer of its own).
    static Outcome<std::unique_ptr<Store>> Open(const std::string& url, std::size_t connections,
                                                WalCheckpointSettings wal = {});
    ~Store();

    std::string Dialect() const { return dialect_; }
    // Applies the migrations not yet recorded; the number applied.
    Outcome<std::int64_t> Migrate();
    // Migration names already applied, in order.
    Outcome<std::vector<std::string>> AppliedMigrations();

    // Standings from the in-memory order, their display names read outside a transaction; the
    // database is ranked instead while the order is not ready.
    Outcome<std::vector<LeaderboardEntry>> LeaderboardTop(const std::string& name,
                                                          std::uint32_t version, std::int64_t start,
                                                          std::int64_t count);
    Outcome<std::vector<LeaderboardEntry>> LeaderboardAround(const std::string& name,
                                                             std::uint32_t version,
                                                             const std::string& playerId,
                                                             std::int64_t count);

    template <typename F>
    auto Write(F&& work) -> std::invoke_result_t<F&, StoreTransaction&> {
        return Run(true, work);
    }
    template <typename F>
    auto Read(F&& work) -> std::invoke_result_t<F&, StoreTransaction&> {
        return Run(false, work);
    }
    // For work of one read statement, which is atomic by itself: it runs without BEGIN and
    // COMMIT around it (on PostgreSQL that is one round trip instead of three).
    template <typename F>
    auto ReadStatement(F&& work) -> std::invoke_result_t<F&, StoreTransaction&> {
        return Run(false, work, false);
    }

  private:
    static constexpr int kAttempts = 8;
    // Whether this thread holds writer_: work run inside a write must not try it again.
    static thread_local bool holdsWriter_;
    struct HoldingWriter {
        bool was;
        explicit HoldingWriter(bool holds) : was(holdsWriter_) { holdsWriter_ = was || holds; }
        ~HoldingWriter() { holdsWriter_ = was; }
    };

    Store() = default;
    Outcome<Done> StartCheckpointer(WalCheckpointSettings settings);
    Database* Acquire();
    void Release(Database* database);
    // One (statistic, version) read for its in-memory order, on a connection of its own so a
    // load never waits for the pool the caller already holds a connection of.
    Outcome<LeaderboardOrders::Loaded> LoadOrder(const std::string& name, std::uint32_t version);

    template <typename F>
    auto Run(bool write, F& work, bool transaction = true)
        -> std::invoke_result_t<F&, StoreTransaction&> {
        using Result = std::invoke_result_t<F&, StoreTransaction&>;
        // SQLite has one writer at a time anyway: writers queue here for one connection kept
        // for writing, which hands the lock on at once and keeps that connection's page cache
        // valid (a commit by another connection would empty it).
        // A single read statement also takes the writer's connection when it is free: every
        // commit empties the page cache of the pooled readers, so on a busy database a reader
        // reads its index pages again each time while the writer's cache stays warm.
        std::unique_lock<std::mutex> writing(writer_, std::defer_lock);
        Database* db = nullptr;
        if (write && writerDb_ != nullptr) {
            writing.lock();
            db = writerDb_;
        } else if (!transaction && writerDb_ != nullptr && !holdsWriter_ && writing.try_lock()) {
            db = writerDb_;
        } else {
            db = Acquire();
        }
        const HoldingWriter holding(writing.owns_lock());
        struct Releaser {
            Store* store;
            Database* db;
            ~Releaser() {
                if (db != store->writerDb_)
                    store->Release(db);
            }
        } releaser{this, db};
        StoreError last{StoreFailure::kBusy, "database busy"};
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
            if (!transaction) {
                StoreTransaction statement(*db, &titleCache_);
                Result result = work(statement);
                if (!result && result.error().kind == StoreFailure::kBusy) {
                    last = result.error();
                    continue;
                }
                return result;
            }
            auto begun = write ? db->BeginWrite() : db->BeginRead();
            if (!begun) {
                db->Rollback();
                last = begun.error();
                if (last.kind == StoreFailure::kBusy)
                    continue;
                return Result(last);
            }
            StoreTransaction transaction(*db, &titleCache_, &orders_);
            Result result = work(transaction);
            if (!result) {
                db->Rollback();
                last = result.error();
                if (last.kind == StoreFailure::kBusy)
                    continue;
                return result;
            }
            auto committed = db->Commit();
            if (!committed) {
                db->Rollback();
                last = committed.error();
                if (last.kind == StoreFailure::kBusy)
                    continue;
                return Result(last);
            }
            // While SQLite's writer lock is still held; on PostgreSQL write sequences order
            // applies that race.
            orders_.Apply(transaction.StatisticChanges());
            return result;
        }
        return Result(last);
    }

    std::string dialect_;
    // Only set for SQLite with more than one connection; it is never in idle_.
    Database* writerDb_ = nullptr;
    std::mutex writer_;
    TitleContentCache titleCache_;
    std::string url_;
    LeaderboardOrders orders_;
    std::mutex loaderMutex_;
    std::unique_ptr<Database> loaderDb_;
    std::vector<std::unique_ptr<Database>> connections_;
    // After connections_, so it is gone before the writer it watches.
    std::unique_ptr<WalCheckpointer> checkpointer_;
    std::vector<Database*> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
};

}  // namespace backend
