#include "services/backend/store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

namespace backend {
namespace {

StoreError ErrorFrom(PGresult* result, pg_conn* connection) {
    StoreError error;
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state != nullptr && std::strncmp(state, "23", 2) == 0)
        error.kind = StoreFailure::kConflict;
    else if (state != nullptr &&
             (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0))
        error.kind = StoreFailure::kBusy;
    error.message = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    while (!error.message.empty() && error.message.back() == '\n')
        error.message.pop_back();
    return error;
}

}  // namespace

std::string PostgresDatabase::NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    char quote = 0;
    for (const char c : sql) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            out.push_back(c);
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == '?') {
            out += "$" + std::to_string(next++);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Outcome<std::unique_ptr<Database>> PostgresDatabase::Open(const std::string& url) {
    pg_conn* connection = PQconnectdb(url.c_str());
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
        std::string message = connection ? PQerrorMessage(connection) : "out of memory";
        PQfinish(connection);
        return StoreError{StoreFailure::kError, "cannot connect to PostgreSQL: " + message};
    }
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(connection));
    auto quiet = database->ExecuteScript("SET client_min_messages TO WARNING");
    if (!quiet)
        return quiet.error();
    return std::unique_ptr<Database>(std::move(database));
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(connection_);
}

Outcome<const std::string*> PostgresDatabase::Prepared(std::string_view sql) {
    if (const auto found = statements_.find(sql); found != statements_.end())
        return &found->second;
    std::string name = "zs" + std::to_string(statements_.size() + 1);
    const std::string text = NumberPlaceholders(sql);
    PGresult* result = PQprepare(connection_, name.c_str(), text.c_str(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        auto error = ErrorFrom(result, connection_);
        PQclear(result);
        return error;
    }
    PQclear(result);
    const auto added = statements_.emplace(std::string(sql), std::move(name));
    return &added.first->second;
}

Outcome<SqlRows> PostgresDatabase::Run(std::string_view sql, const SqlParams& params,
                                       std::int64_t* changes) {
    auto prepared = Prepared(sql);
    if (!prepared)
        return prepared.error();
    std::vector<std::string> storage(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
            storage[i] = std::to_string(*number);
            values[i] = storage[i].c_str();
        } else if (const auto* string = std::get_if<std::string>(&params[i])) {
            values[i] = string->c_str();
        }
    }
    PGresult* result =
        PQexecPrepared(connection_, (*prepared)->c_str(), static_cast<int>(params.size()),
                       values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        auto error = ErrorFrom(result, connection_);
        PQclear(result);
        return error;
    }
    SqlRows rows;
    const int count = PQntuples(result);
    const int fields = PQnfields(result);
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        std::vector<SqlValue> columns;
        columns.reserve(static_cast<std::size_t>(fields));
        for (int c = 0; c < fields; ++c) {
            if (PQgetisnull(result, r, c))
                columns.emplace_back(nullptr);
            else
                columns.emplace_back(std::string(
                    PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c))));
        }
        rows.emplace_back(std::move(columns));
    }
    if (changes != nullptr) {
        const char* tuples = PQcmdTuples(result);
        *changes = tuples != nullptr && *tuples != 0 ? std::atoll(tuples) : 0;
    }
    PQclear(result);
    return rows;
}

Outcome<SqlRows> PostgresDatabase::Query(std::string_view sql, const SqlParams& params) {
    return Run(sql, params, nullptr);
}

Outcome<std::int64_t> PostgresDatabase::Execute(std::string_view sql, const SqlParams& params) {
    std::int64_t changes = 0;
    auto rows = Run(sql, params, &changes);
    if (!rows)
        return rows.error();
    return changes;
}

Outcome<Done> PostgresDatabase::ExecuteScript(std::string_view sql) {
    const std::string text(sql);
    PGresult* result = PQexec(connection_, text.c_str());
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        auto error = ErrorFrom(result, connection_);
        PQclear(result);
        return error;
    }
    PQclear(result);
    return Done{};
}

Outcome<Done> PostgresDatabase::BeginWrite() {
    auto begun = ExecuteScript("BEGIN");
    inTransaction_ = begun.ok();
    return begun;
}

Outcome<Done> PostgresDatabase::BeginRead() {
    return BeginWrite();
}

Outcome<Done> PostgresDatabase::Commit() {
    inTransaction_ = false;
    return ExecuteScript("COMMIT");
}

void PostgresDatabase::Rollback() {
    if (inTransaction_ || PQtransactionStatus(connection_) != PQTRANS_IDLE)
        ExecuteScript("ROLLBACK");
    inTransaction_ = false;
}

}  // namespace backend
