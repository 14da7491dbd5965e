#include "services/backend/store/Store.h"

#include "services/backend/store/MigrationData.h"

#include <algorithm>
#include <ctime>

namespace backend {

Outcome<std::unique_ptr<Store>> Store::Open(const std::string& url, std::size_t connections) {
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
    return store;
}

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
    available_.notify_one();
}

Outcome<std::vector<std::string>> Store::AppliedMigrations() {
    Database* db = Acquire();
    auto rows = db->Query("SELECT name FROM schema_migrations ORDER BY name");
    Release(db);
    if (!rows)
        return rows.error();
    std::vector<std::string> names;
    for (const auto& row : *rows)
        names.push_back(row.Text(0));
    return names;
}

Outcome<std::int64_t> Store::Migrate() {
    Database* db = Acquire();
    struct Releaser {
        Store* store;
        Database* db;
        ~Releaser() { store->Release(db); }
    } releaser{this, db};
    auto created = db->ExecuteScript(
        "CREATE TABLE IF NOT EXISTS schema_migrations (name TEXT PRIMARY KEY, applied_at BIGINT "
        "NOT NULL)");
    if (!created)
        return created.error();
    std::int64_t applied = 0;
    for (const auto& file : MigrationFiles()) {
        if (file.dialect != dialect_)
            continue;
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
        auto seen = db->Query("SELECT name FROM schema_migrations WHERE name = ?", {file.name});
        if (!seen) {
            db->Rollback();
            return seen.error();
        }
        if (!seen->empty()) {
            db->Rollback();
            continue;
        }
        auto ran = db->ExecuteScript(file.sql);
        if (!ran) {
            db->Rollback();
            return StoreError{ran.error().kind, file.name + ": " + ran.error().message};
        }
        auto recorded =
            db->Execute("INSERT INTO schema_migrations (name, applied_at) VALUES (?, ?)",
                        {file.name, static_cast<std::int64_t>(std::time(nullptr))});
        if (!recorded) {
            db->Rollback();
            return recorded.error();
        }
        auto committed = db->Commit();
        if (!committed) {
            db->Rollback();
            return committed.error();
        }
        ++applied;
    }
    return applied;
}

}  // namespace backend
