#pragma once
// A PostgreSQL connection through libpq; '?' placeholders become $1, $2, … and are bound.

#include "services/backend/store/Database.h"

struct pg_conn;

namespace backend {

class PostgresDatabase : public Database {
  public:
    static Outcome<std::unique_ptr<Database>> Open(const std::string& url);
    ~PostgresDatabase() override;

    std::string Dialect() const override { return "postgres"; }
    Outcome<SqlRows> Query(std::string_view sql, const SqlParams& params) override;
    Outcome<std::int64_t> Execute(std::string_view sql, const SqlParams& params) override;
    Outcome<Done> ExecuteScript(std::string_view sql) override;
    Outcome<Done> BeginWrite() override;
    Outcome<Done> BeginRead() override;
    Outcome<Done> Commit() override;
    void Rollback() override;

    static std::string NumberPlaceholders(std::string_view sql);

  private:
    explicit PostgresDatabase(pg_conn* connection) : connection_(connection) {}
    Outcome<SqlRows> Run(std::string_view sql, const SqlParams& params, std::int64_t* changes);

    pg_conn* connection_;
    bool inTransaction_ = false;
};

}  // namespace backend
