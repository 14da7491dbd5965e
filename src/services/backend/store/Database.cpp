/*
 * Chooses the driver from the form of the address, and gives drivers a default Batch that runs its
 * statements one by one.
 */
#include "services/backend/store/Database.h"

#include "services/backend/store/PostgresDatabase.h"
#include "services/backend/store/SqliteDatabase.h"

namespace backend {

Outcome<std::vector<SqlRows>> Database::Batch(const std::vector<SqlStatement>& statements) {
    std::vector<SqlRows> results;
    results.reserve(statements.size());
    for (const auto& statement : statements) {
        auto rows = Query(statement.sql, statement.params);
        // A failure discards the rows already gathered.
        if (!rows)
            return rows.error();
        results.push_back(std::move(*rows));
    }
    return results;
}

Outcome<std::unique_ptr<Database>> OpenDatabase(const std::string& url) {
    constexpr std::string_view kSqlite = "sqlite://";
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return PostgresDatabase::Open(url);
    if (url.starts_with(kSqlite))
        return SqliteDatabase::Open(url.substr(kSqlite.size()));
    if (url.find("://") != std::string::npos)
        return StoreError{StoreFailure::kError, "unsupported database address"};
    return SqliteDatabase::Open(url);
}

}  // namespace backend
