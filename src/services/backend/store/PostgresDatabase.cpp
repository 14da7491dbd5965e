/*
 * Runs SQL over one libpq connection, preparing each distinct text once and returning columns as
 * text or null. Beginning a transaction only sets flags; the first statement, batch or script then
 * carries the BEGIN with it. Query and Execute meet in Run, which uses Pipeline while a BEGIN is
 * owed and a plain prepared execution otherwise, while Batch goes through Pipeline in either case.
 * The connection, the statement names and the transaction flags are shared without a lock, so
 * calls must not overlap.
 */
#include "services/backend/store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace backend {
namespace {

// The kind comes from the SQLSTATE: class 23 is a broken constraint, 40001 a serialization failure
// and 40P01 a deadlock, the last two worth a retry. Without a result, only the connection's own
// message is left to report.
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

// Text forms of the parameters, kept alive for the call that sends them.
struct BoundParams {
    // Numbers are rendered into storage, which is sized up front because growing it could move the
    // strings that values points to. Text parameters are not copied, so params must outlive this
    // object. A null parameter keeps its nullptr, which libpq sends as SQL NULL.
    explicit BoundParams(const SqlParams& params)
        : storage(params.size()), values(params.size(), nullptr) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
                storage[i] = std::to_string(*number);
                values[i] = storage[i].c_str();
            } else if (const auto* string = std::get_if<std::string>(&params[i])) {
                values[i] = string->c_str();
            }
        }
    }
    std::vector<std::string> storage;
    std::vector<const char*> values;
};

// Numeric columns become strings too, and SqlRow::Int parses them later. Null is tested separately
// because PQgetvalue gives an empty string for it. The caller still has to clear the result.
SqlRows RowsOf(PGresult* result) {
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
    return rows;
}

std::int64_t ChangesOf(PGresult* result) {
    const char* tuples = PQcmdTuples(result);
    // Commands that report no row count give an empty string, which counts as 0.
    return tuples != nullptr && *tuples != 0 ? std::atoll(tuples) : 0;
}

}  // namespace

// Question marks inside quotes stay as they are: a = ? AND b = '?' AND c = ? becomes a = $1 AND b
// = '?' AND c = $2. A doubled quote inside a literal closes and reopens it at once, so the
// tracking stays right.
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
        // A failed connection object must be released as well, after its message was copied;
        // PQfinish accepts null.
        PQfinish(connection);
        return StoreError{StoreFailure::kError, "cannot connect to PostgreSQL: " + message};
    }
    // The object owns the connection from here on, so the early return below closes it.
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(connection));
    auto quiet = database->ExecuteScript("SET client_min_messages TO WARNING");
    if (!quiet)
        return quiet.error();
    return std::unique_ptr<Database>(std::move(database));
}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(connection_);
}

// Names count up from zs1, and a failed prepare stores nothing, so its number is used again. The
// returned pointer stays valid while further statements are added, since unordered_map never moves
// its elements; Pipeline relies on this when it collects several names.
Outcome<const std::string*> PostgresDatabase::Prepared(std::string_view sql) {
    if (const auto found = statements_.find(sql); found != statements_.end())
        return &found->second;
    std::string name = "zs" + std::to_string(statements_.size() + 1);
    const std::string text = NumberPlaceholders(sql);
    // No parameter types are given, so the server infers them from the statement.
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
    // The first statement of a transaction shares its round trip with BEGIN. One statement yields
    // exactly one entry on success, so front() exists.
    if (beginOwed_) {
        const SqlStatement statement{sql, params};
        auto results = Pipeline({&statement}, changes);
        if (!results)
            return results.error();
        return std::move(results->front());
    }
    auto prepared = Prepared(sql);
    if (!prepared)
        return prepared.error();
    const BoundParams bound(params);
    // The null length and format arrays mean text parameters, and the final 0 asks for text
    // results.
    PGresult* result =
        PQexecPrepared(connection_, (*prepared)->c_str(), static_cast<int>(params.size()),
                       bound.values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        auto error = ErrorFrom(result, connection_);
        PQclear(result);
        return error;
    }
    SqlRows rows = RowsOf(result);
    if (changes != nullptr)
        *changes = ChangesOf(result);
    PQclear(result);
    return rows;
}

Outcome<std::vector<SqlRows>> PostgresDatabase::Pipeline(
    const std::vector<const SqlStatement*>& statements, std::int64_t* changes) {
    std::vector<const std::string*> names;
    names.reserve(statements.size());
    // PQprepare waits for its answer and is not allowed in pipeline mode, so all names are
    // obtained first. A failure here leaves the BEGIN owed, and Rollback then has nothing to send.
    for (const auto* statement : statements) {
        auto prepared = Prepared(statement->sql);
        if (!prepared)
            return prepared.error();
        names.push_back(*prepared);
    }
    const bool begin = beginOwed_;
    // Cleared before anything is sent, so a later Rollback talks to the server instead of assuming
    // that no transaction was opened.
    beginOwed_ = false;
    if (PQenterPipelineMode(connection_) != 1)
        return ErrorFrom(nullptr, connection_);
    bool sent = !begin || PQsendQueryParams(connection_, "BEGIN", 0, nullptr, nullptr, nullptr,
                                            nullptr, 0) == 1;
    for (std::size_t i = 0; sent && i < statements.size(); ++i) {
        // The bound values may go away after each round because libpq copies them into its send
        // buffer.
        const BoundParams bound(statements[i]->params);
        sent = PQsendQueryPrepared(connection_, names[i]->c_str(),
                                   static_cast<int>(statements[i]->params.size()),
                                   bound.values.data(), nullptr, nullptr, 0) == 1;
    }
    // The sync point makes the server flush its answers and, after an error, accept commands
    // again.
    sent = sent && PQpipelineSync(connection_) == 1;
    std::optional<StoreError> failure;
    if (!sent)
        failure = ErrorFrom(nullptr, connection_);
    std::vector<SqlRows> results;
    results.reserve(statements.size());
    // Every command answers with its result and then a null; after a failure the rest answer
    // "aborted". The bounds only matter when the connection breaks half-way.
    const std::size_t expected = sent ? statements.size() + (begin ? 1 : 0) : 0;
    // With a BEGIN and two statements, k runs 0, 1, 2: answer 0 belongs to BEGIN and is not
    // stored, so results[0] is the first statement's, and k = 2 supplies changes.
    for (std::size_t k = 0; k < expected; ++k) {
        PGresult* result = PQgetResult(connection_);
        if (result == nullptr) {
            failure = failure.value_or(ErrorFrom(nullptr, connection_));
            break;
        }
        const auto status = PQresultStatus(result);
        // Once something failed, later answers are still fetched and cleared but no longer looked
        // at, so the first error is the one returned.
        if (!failure) {
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                failure = ErrorFrom(result, connection_);
            } else if (!begin || k > 0) {
                results.push_back(RowsOf(result));
                if (changes != nullptr && k + 1 == expected)
                    *changes = ChangesOf(result);
            }
        }
        PQclear(result);
        // Takes the null that closes this command's answer, so the next round starts at the next
        // command.
        for (int spare = 0; spare < 8 && (result = PQgetResult(connection_)) != nullptr; ++spare)
            PQclear(result);
    }
    // The sync has a result of its own, which must be consumed before the connection can leave
    // pipeline mode.
    for (int spare = 0; sent && spare < 8; ++spare) {
        PGresult* result = PQgetResult(connection_);
        if (result == nullptr)
            break;
        const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (synced)
            break;
    }
    // Failing to leave the mode is reported only when no earlier error explains it.
    if (PQexitPipelineMode(connection_) != 1 && !failure)
        failure = ErrorFrom(nullptr, connection_);
    if (failure)
        return *failure;
    return results;
}

// Passes pointers so that the parameters are not copied; the statements only have to live until
// this call returns.
Outcome<std::vector<SqlRows>> PostgresDatabase::Batch(const std::vector<SqlStatement>& statements) {
    std::vector<const SqlStatement*> list;
    list.reserve(statements.size());
    for (const auto& statement : statements)
        list.push_back(&statement);
    return Pipeline(list, nullptr);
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
    // A BEGIN still owed goes in front, in the same message.
    const std::string text = beginOwed_ ? "BEGIN;" + std::string(sql) : std::string(sql);
    beginOwed_ = false;
    // PQexec stops at the first failing statement and returns the last result it got, so one
    // status check covers the whole script.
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

// This cannot fail: an error in BEGIN itself surfaces from the first statement that carries it.
Outcome<Done> PostgresDatabase::BeginWrite() {
    inTransaction_ = true;
    beginOwed_ = true;
    return Done{};
}

// Reads and writes open the same plain BEGIN here.
Outcome<Done> PostgresDatabase::BeginRead() {
    return BeginWrite();
}

Outcome<Done> PostgresDatabase::Commit() {
    // Cleared even if COMMIT then fails; Rollback also asks the connection for its transaction
    // status and so still finds one left open.
    inTransaction_ = false;
    if (beginOwed_) {
        // Nothing ran, so there is nothing to commit.
        beginOwed_ = false;
        return Done{};
    }
    return ExecuteScript("COMMIT");
}

void PostgresDatabase::Rollback() {
    // The server has not heard of this transaction, so dropping the flags is the whole rollback.
    if (beginOwed_) {
        beginOwed_ = false;
        inTransaction_ = false;
        return;
    }
    if (inTransaction_ || PQtransactionStatus(connection_) != PQTRANS_IDLE)
        ExecuteScript("ROLLBACK");
    inTransaction_ = false;
}

}  // namespace backend
