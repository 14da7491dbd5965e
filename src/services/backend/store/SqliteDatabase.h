#pragma once
// A SQLite connection in WAL mode with a busy timeout, so readers never wait for the writer.

#include "services/backend/store/Database.h"

struct sqlite3;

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
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    Outcome<SqlRows> Run(std::string_view sql, const SqlParams& params, std::int64_t* changes);
    StoreError ErrorFrom(int code) const;

    sqlite3* db_;
};

}  // namespace backend
