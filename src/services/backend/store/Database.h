#pragma once
// One connection to the SQL database. Statements use '?' placeholders and always bind their
// parameters; a connection is used by one thread at a time (the Store's pool hands them out).

#include "services/backend/store/Outcome.h"
#include "services/backend/store/SqlStatement.h"
#include "services/backend/store/SqlValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

class Database {
  public:
    virtual ~Database() = default;

    // "sqlite" or "postgres": picks the migration set.
    virtual std::string Dialect() const = 0;
    virtual Outcome<SqlRows> Query(std::string_view sql, const SqlParams& params = {}) = 0;
    // Number of rows changed.
    virtual Outcome<std::int64_t> Execute(std::string_view sql, const SqlParams& params = {}) = 0;
    // The rows of each statement, run in order; stops at the first failure. PostgreSQL sends
    // them all in one round trip, so only statements that do not depend on each other's
    // answers belong together.
    virtual Outcome<std::vector<SqlRows>> Batch(const std::vector<SqlStatement>& statements);
    // Several statements without parameters (migrations).
    virtual Outcome<Done> ExecuteScript(std::string_view sql) = 0;
    // A write transaction takes the write lock at once, so two writers never deadlock on upgrade.
    virtual Outcome<Done> BeginWrite() = 0;
    virtual Outcome<Done> BeginRead() = 0;
    virtual Outcome<Done> Commit() = 0;
    virtual void Rollback() = 0;
};

// "sqlite:///path/file.db", a bare path, or "postgresql://…".
Outcome<std::unique_ptr<Database>> OpenDatabase(const std::string& url);

}  // namespace backend
