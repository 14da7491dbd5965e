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

    std::string Dialect() const override { return "sqlite"; }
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

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
    std::chrono::steady_clock::time_point busySince_;
};

}  // namespace backend
