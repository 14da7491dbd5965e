#pragma once
// A SQLite connection in WAL mode, so readers never wait for the writer. Statements are prepared
// once per connection and reused; a writer that finds the lock taken by another process yields
// and retries instead of sleeping in growing steps.

#include "services/backend/store/Database.h"

#include <chrono>
#include <functional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class SqliteDatabase : public Database {
  public:
    static Outcome<std::unique_ptr<Database>> Open(const std::string& path);
    ~SqliteDatabase() override;

    enum class CheckpointMode { kPassive, kRestart };
    struct WalProgress {
        std::int64_t logFrames = 0;
        std::int64_t copiedFrames = 0;
    };

    std::string Dialect() const override { return "sqlite"; }
    // False when SQLite kept another journal mode (an in-memory database has no log).
    bool InWalMode();
    // Passive copies what no reader still needs and never waits; restart also waits (in the busy
    // handler) for writers and for readers of the log, so the next writer starts the log over.
    Outcome<WalProgress> Checkpoint(CheckpointMode mode);
    // Replaces SQLite's automatic checkpoint on this connection: `afterCommit` gets the log's
    // size in frames after each commit, with the write lock already released, and may
    // checkpoint from there. An empty function puts the automatic checkpoint back.
    void OnWalCommit(std::function<void(std::int64_t frames)> afterCommit);
    // Once the log starts over, the first commit cuts the file back to this many frames, so
    // one large transaction does not leave a large file behind.
    Outcome<Done> LimitWalFile(std::int64_t frames);
    Outcome<SqlRows> Query(std::string_view sql, const SqlParams& params) override;
    Outcome<std::int64_t> Execute(std::string_view sql, const SqlParams& params) override;
    Outcome<Done> ExecuteScript(std::string_view sql) override;
    Outcome<Done> BeginWrite() override;
    Outcome<Done> BeginRead() override;
    Outcome<Done> Commit() override;
    void Rollback() override;

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    Outcome<SqlRows> Run(std::string_view sql, const SqlParams& params, std::int64_t* changes);
    Outcome<sqlite3_stmt*> Prepared(std::string_view sql);
    StoreError ErrorFrom(int code) const;
    static int OnBusy(void* self, int attempts);
    static int OnWal(void* self, sqlite3* db, const char* name, int frames);

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
    std::chrono::steady_clock::time_point busySince_;
    std::function<void(std::int64_t)> afterCommit_;
};

}  // namespace backend
