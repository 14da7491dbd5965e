#pragma once
// The backend's storage: a small pool of connections to SQLite or PostgreSQL and the numbered
// migrations. Every operation runs in a transaction handed to a callback; a callback that
// returns an error rolls everything back.

#include "services/backend/store/Database.h"
#include "services/backend/store/StoreTransaction.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace backend {

class Store {
  public:
    static Outcome<std::unique_ptr<Store>> Open(const std::string& url, std::size_t connections);

    std::string Dialect() const { return dialect_; }
    // Applies the migrations not yet recorded; the number applied.
    Outcome<std::int64_t> Migrate();
    // Migration names already applied, in order.
    Outcome<std::vector<std::string>> AppliedMigrations();

    template <typename F>
    auto Write(F&& work) -> std::invoke_result_t<F&, StoreTransaction&> {
        return Run(true, work);
    }
    template <typename F>
    auto Read(F&& work) -> std::invoke_result_t<F&, StoreTransaction&> {
        return Run(false, work);
    }

  private:
    static constexpr int kAttempts = 8;

    Store() = default;
    Database* Acquire();
    void Release(Database* database);

    template <typename F>
    auto Run(bool write, F& work) -> std::invoke_result_t<F&, StoreTransaction&> {
        using Result = std::invoke_result_t<F&, StoreTransaction&>;
        // SQLite has one writer at a time anyway: writers queue here for one connection kept
        // for writing, which hands the lock on at once and keeps that connection's page cache
        // valid (a commit by another connection would empty it).
        std::unique_lock<std::mutex> writing(writer_, std::defer_lock);
        Database* db = nullptr;
        if (write && writerDb_ != nullptr) {
            writing.lock();
            db = writerDb_;
        } else {
            db = Acquire();
        }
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
            auto begun = write ? db->BeginWrite() : db->BeginRead();
            if (!begun) {
                db->Rollback();
                last = begun.error();
                if (last.kind == StoreFailure::kBusy)
                    continue;
                return Result(last);
            }
            StoreTransaction transaction(*db, &titleCache_);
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
            return result;
        }
        return Result(last);
    }

    std::string dialect_;
    // Only set for SQLite with more than one connection; it is never in idle_.
    Database* writerDb_ = nullptr;
    std::mutex writer_;
    TitleContentCache titleCache_;
    std::vector<std::unique_ptr<Database>> connections_;
    std::vector<Database*> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
};

}  // namespace backend
