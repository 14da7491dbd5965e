#pragma once
// A PostgreSQL connection through libpq; '?' placeholders become $1, $2, … and are bound.
// Each statement text is parsed and planned once per connection, then run by name. BEGIN is
// sent with the transaction's first statement, and a batch goes out as one pipeline, so a round
// trip is paid per answer the caller waits for, not per statement.

#include "services/backend/store/Database.h"

#include <functional>
#include <unordered_map>

struct pg_conn;

namespace backend {

class PostgresDatabase : public Database {
  public:
    static Outcome<std::unique_ptr<Database>> Open(const std::string& url);
    ~PostgresDatabase() override;

    std::string Dialect() const override { return "postgres"; }
    Outcome<SqlRows> Query(std::string_view sql, const SqlParams& params) override;
    Outcome<std::int64_t> Execute(std::string_view sql, const SqlParams& params) override;
    Outcome<std::vector<SqlRows>> Batch(const std::vector<SqlStatement>& statements) override;
    Outcome<Done> ExecuteScript(std::string_view sql) override;
    Outcome<Done> BeginWrite() override;
    Outcome<Done> BeginRead() override;
    Outcome<Done> Commit() override;
    void Rollback() override;

    static std::string NumberPlaceholders(std::string_view sql);

  private:
    explicit PostgresDatabase(pg_conn* connection) : connection_(connection) {}
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    Outcome<SqlRows> Run(std::string_view sql, const SqlParams& params, std::int64_t* changes);
    Outcome<const std::string*> Prepared(std::string_view sql);
    // Sends the statements (after a BEGIN still owed) in one pipeline; changes, when given, is
    // the count of the last statement.
    Outcome<std::vector<SqlRows>> Pipeline(const std::vector<const SqlStatement*>& statements,
                                           std::int64_t* changes);

    pg_conn* connection_;
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> statements_;
    bool inTransaction_ = false;
    // A transaction was begun but nothing has run in it yet, so BEGIN is not sent yet.
    bool beginOwed_ = false;
};

}  // namespace backend
