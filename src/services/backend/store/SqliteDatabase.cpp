/*
 * Runs SQL on one SQLite connection in WAL mode, keeping a prepared statement for each distinct
 * text. Queries, writes and the transaction calls pass through Run, which binds, steps and resets
 * the cached statement, while scripts go straight to sqlite3_exec. Lock waits are handled by
 * OnBusy, and a callback set with OnWalCommit takes the place of SQLite's automatic checkpoints.
 * The connection is opened without SQLite's own mutex, so it must not be used by two threads at
 * once.
 */
#include "services/backend/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace backend {
namespace {

// SQLite's own default.
constexpr int kAutomaticCheckpointPages = 1000;

}  // namespace

Outcome<std::unique_ptr<Database>> SqliteDatabase::Open(const std::string& path) {
    if (path.empty())
        return StoreError{StoreFailure::kError, "the SQLite file path is empty"};
    // The file's own folder is made when the folder above it exists ("var/backend.db" in a
    // fresh checkout), never a whole tree for a mistyped path.
    std::error_code error;
    // For "backend.db" the parent is empty and nothing is checked; for "a/b/c.db" the folder "a"
    // must exist and "b" may be made.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, error)) {
        const auto above = parent.parent_path();
        if (!above.empty() && !std::filesystem::is_directory(above, error))
            return StoreError{StoreFailure::kError,
                              "cannot open " + path + ": " + above.string() + " does not exist"};
        // The second look accepts a folder that somebody else made in the meantime.
        if (!std::filesystem::create_directory(parent, error) &&
            !std::filesystem::is_directory(parent))
            return StoreError{StoreFailure::kError,
                              "cannot make " + parent.string() + ": " + error.message()};
    }
    // Without memory statistics, which nothing here reads, SQLite's allocations do not all
    // pass one process-wide mutex. Only possible before the library's first use.
    static std::once_flag configured;
    // Configuring is refused once the library is in use; that is no error here, and the statistics
    // then just stay on.
    std::call_once(configured, [] {
        if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK)
            sqlite3_initialize();
    });
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite can hand out a handle even when opening fails, so it is closed after its message
        // was copied.
        sqlite3_close(db);
        return StoreError{StoreFailure::kError, "cannot open " + path + ": " + message};
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db));
    // The handler keeps a raw pointer to the object, which stays put when the unique_ptr is moved
    // on return. It is installed before the setup script because switching to WAL can itself meet
    // a lock.
    sqlite3_busy_handler(db, &SqliteDatabase::OnBusy, database.get());
    // Foreign keys are enforced per connection, so each one has to turn them on. In WAL mode,
    // NORMAL skips the sync at each commit: a power loss may cost the latest commits but does not
    // corrupt the file.
    auto setup = database->ExecuteScript(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    if (!setup)
        return setup.error();
    return std::unique_ptr<Database>(std::move(database));
}

// Statements go first, because sqlite3_close refuses a connection that still has unfinalized ones.
SqliteDatabase::~SqliteDatabase() {
    for (auto& [text, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

int SqliteDatabase::OnBusy(void* self, int attempts) {
    // The lock is held for well under a millisecond, so yielding gets it sooner than the
    // built-in handler's sleeps; past the first rounds short sleeps keep a long holder from
    // costing a whole core. Gives up after the same 10 s the pool used to allow.
    auto* database = static_cast<SqliteDatabase*>(self);
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts attempts from 0 for each new wait, so the clock restarts here.
    if (attempts == 0)
        database->busySince_ = now;
    // Returning 0 ends the wait, and the blocked call fails with SQLITE_BUSY, which ErrorFrom
    // turns into kBusy.
    if (now - database->busySince_ > std::chrono::seconds(10))
        return 0;
    // Attempts 0 to 63 yield, 64 to 255 sleep 50 microseconds, and later ones 500.
    if (attempts < 64)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(attempts < 256 ? 50 : 500));
    return 1;
}

// Asks for the mode in force, because a database that cannot switch to WAL reports its old mode
// instead of an error.
bool SqliteDatabase::InWalMode() {
    auto mode = Query("PRAGMA journal_mode", {});
    return mode && !mode->empty() && mode->front().Text(0) == "wal";
}

Outcome<SqliteDatabase::WalProgress> SqliteDatabase::Checkpoint(CheckpointMode mode) {
    int log = 0;
    int copied = 0;
    // Passive copies what it can without waiting. Restart also waits for readers through the busy
    // handler, so that the next writer starts the log from its beginning.
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, "main",
        mode == CheckpointMode::kRestart ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE,
        &log, &copied);
    if (rc != SQLITE_OK)
        return ErrorFrom(rc);
    return WalProgress{log, copied};
}

void SqliteDatabase::OnWalCommit(std::function<void(std::int64_t)> afterCommit) {
    // Stored before the hook is installed, since OnWal calls it without a check. SQLite has one
    // slot for the hook and automatic checkpoints, so setting either replaces the other.
    afterCommit_ = std::move(afterCommit);
    if (afterCommit_)
        sqlite3_wal_hook(db_, &SqliteDatabase::OnWal, this);
    else
        sqlite3_wal_autocheckpoint(db_, kAutomaticCheckpointPages);
}

// With 4096-byte pages and 1000 frames the limit is 32 + 1000 * 4120 = 4120032 bytes.
Outcome<Done> SqliteDatabase::LimitWalFile(std::int64_t frames) {
    auto pageSize = Query("PRAGMA page_size", {});
    if (!pageSize)
        return pageSize.error();
    if (pageSize->empty())
        return StoreError{StoreFailure::kError, "no page size"};
    // A frame is a 24-byte header and a page; the file starts with a 32-byte header.
    const std::int64_t bytes = 32 + frames * (24 + pageSize->front().Int(0));
    return ExecuteScript("PRAGMA journal_size_limit=" + std::to_string(bytes));
}

int SqliteDatabase::OnWal(void* self, sqlite3*, const char*, int frames) {
    // The commit has happened whatever a checkpoint started from here does.
    static_cast<SqliteDatabase*>(self)->afterCommit_(frames);
    // Any other code would be reported as an error by the statement that committed.
    return SQLITE_OK;
}

// The cache owns the statement until the destructor, so callers must not finalize it. Only the
// first statement of the text is compiled, and blank or comment-only text succeeds with a null
// statement, hence the separate check.
Outcome<sqlite3_stmt*> SqliteDatabase::Prepared(std::string_view sql) {
    if (const auto found = statements_.find(sql); found != statements_.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK)
        return ErrorFrom(rc);
    if (statement == nullptr)
        return StoreError{StoreFailure::kError, "empty statement"};
    statements_.emplace(std::string(sql), statement);
    return statement;
}

StoreError SqliteDatabase::ErrorFrom(int code) const {
    // The low byte of an extended code is its primary code: 2067, a unique violation, gives 19,
    // which is SQLITE_CONSTRAINT.
    const int primary = code & 0xFF;
    StoreFailure kind = StoreFailure::kError;
    if (primary == SQLITE_CONSTRAINT)
        kind = StoreFailure::kConflict;
    else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        kind = StoreFailure::kBusy;
    return StoreError{kind, sqlite3_errmsg(db_)};
}

Outcome<SqlRows> SqliteDatabase::Run(std::string_view sql, const SqlParams& params,
                                     std::int64_t* changes) {
    auto prepared = Prepared(sql);
    if (!prepared)
        return prepared.error();
    sqlite3_stmt* statement = *prepared;
    // Reset on every way out, so a reused statement never keeps a read open or old bindings.
    struct Resetter {
        sqlite3_stmt* statement;
        ~Resetter() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } resetter{statement};
    int rc = SQLITE_OK;
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1. Text is bound without a copy, which holds because
        // params outlives the stepping and the resetter clears the bindings before Run returns.
        const int index = static_cast<int>(i) + 1;
        if (const auto* number = std::get_if<std::int64_t>(&params[i]))
            sqlite3_bind_int64(statement, index, *number);
        else if (const auto* text = std::get_if<std::string>(&params[i]))
            sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                              SQLITE_STATIC);
        else
            sqlite3_bind_null(statement, index);
    }
    SqlRows rows;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int count = sqlite3_column_count(statement);
        std::vector<SqlValue> columns;
        columns.reserve(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) {
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_NULL:
                    columns.emplace_back(nullptr);
                    break;
                case SQLITE_INTEGER:
                    columns.emplace_back(
                        static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
                    break;
                // Floating-point values and blobs also end up here as strings. The text is fetched
                // before its size because the conversion can change the byte count.
                default: {
                    const auto* text = sqlite3_column_text(statement, c);
                    const int size = sqlite3_column_bytes(statement, c);
                    columns.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                                     static_cast<std::size_t>(size)));
                }
            }
        }
        rows.emplace_back(std::move(columns));
    }
    // Any ending other than SQLITE_DONE discards the rows read so far. The error is built before
    // the resetter runs, so its message is still that of the failed step.
    if (rc != SQLITE_DONE)
        return ErrorFrom(rc);
    // SQLite keeps this count from the latest INSERT, UPDATE or DELETE, so it means something only
    // after one of those.
    if (changes != nullptr)
        *changes = sqlite3_changes64(db_);
    return rows;
}

Outcome<SqlRows> SqliteDatabase::Query(std::string_view sql, const SqlParams& params) {
    return Run(sql, params, nullptr);
}

Outcome<std::int64_t> SqliteDatabase::Execute(std::string_view sql, const SqlParams& params) {
    std::int64_t changes = 0;
    auto rows = Run(sql, params, &changes);
    if (!rows)
        return rows.error();
    return changes;
}

Outcome<Done> SqliteDatabase::ExecuteScript(std::string_view sql) {
    // sqlite3_exec needs a terminating zero, which a string_view doesn't promise.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        auto error = ErrorFrom(rc);
        if (message != nullptr) {
            // The message from sqlite3_exec belongs to the caller and must be released with
            // sqlite3_free.
            error.message = message;
            sqlite3_free(message);
        }
        return error;
    }
    return Done{};
}

Outcome<Done> SqliteDatabase::BeginWrite() {
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through, when a read turns into a write.
    auto begun = Run("BEGIN IMMEDIATE", {}, nullptr);
    if (!begun)
        return begun.error();
    return Done{};
}
Outcome<Done> SqliteDatabase::BeginRead() {
    // A plain BEGIN takes no lock; the snapshot starts with the first read.
    auto begun = Run("BEGIN", {}, nullptr);
    if (!begun)
        return begun.error();
    return Done{};
}
Outcome<Done> SqliteDatabase::Commit() {
    auto committed = Run("COMMIT", {}, nullptr);
    if (!committed)
        return committed.error();
    return Done{};
}
void SqliteDatabase::Rollback() {
    // Autocommit is off only inside a transaction. SQLite ends some failed transactions by itself,
    // and a ROLLBACK after that would be an error.
    if (!sqlite3_get_autocommit(db_))
        Run("ROLLBACK", {}, nullptr);
}

}  // namespace backend
