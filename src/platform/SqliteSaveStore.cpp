/*
 * Keeps typed values as rows of one SQLite table, each with the key, a number for the type and the
 * value. OpenInDirectory makes the folder and passes on to OpenFile, which opens the database,
 * wraps it in a store and returns it only if Prepare succeeds. Prepare compiles the statements
 * that the other methods reuse for the store's lifetime: bind, step, then reset and clear for the
 * next call. Writes and deletes share RunStep, while Read and HasKey step on their own because
 * they expect a row.
 */
#include "platform/SqliteSaveStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>

namespace platform {
namespace {

// These must equal the positions of SaveValue's alternatives, since Write stores index() and
// DecodeRow switches on these names. The time point is the sixth alternative, so its tag is 5.
enum Tag : int { kBool = 0, kInt32 = 1, kInt64 = 2, kDouble = 3, kString = 4, kDateTime = 5 };

// The file holds nanoseconds whatever tick the library's system_clock uses. On a clock with a
// coarser tick, FromNanoseconds cuts off the remainder: 1500 ns becomes 1 µs.
std::int64_t ToNanoseconds(std::chrono::system_clock::time_point value) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(value.time_since_epoch()).count();
}

std::chrono::system_clock::time_point FromNanoseconds(std::int64_t value) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(value)));
}

// Keys are bound with their length: a key may hold any bytes, NULs included.
void BindKey(sqlite3_stmt* statement, int index, std::string_view key) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    sqlite3_bind_text(statement, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Expects a statement standing on a row, with the type in column 0 and the value in column 1, as
// read_ selects them. The storage class is checked first because SQLite would otherwise convert
// silently, for example the text "12" to the number 12. A mismatch gives nullopt, which reads like
// an absent key.
std::optional<SaveValue> DecodeRow(sqlite3_stmt* statement) {
    const int tag = sqlite3_column_int(statement, 0);
    const int kind = sqlite3_column_type(statement, 1);
    switch (tag) {
        case kBool:
            if (kind != SQLITE_INTEGER)
                return std::nullopt;
            return SaveValue(sqlite3_column_int64(statement, 1) != 0);
        case kInt32: {
            if (kind != SQLITE_INTEGER)
                return std::nullopt;
            const std::int64_t value = sqlite3_column_int64(statement, 1);
            // A stored 3000000000 with the 32-bit tag is a miss instead of being narrowed to a
            // different number.
            if (value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return SaveValue(static_cast<std::int32_t>(value));
        }
        case kInt64:
            if (kind != SQLITE_INTEGER)
                return std::nullopt;
            return SaveValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, 1)));
        case kDouble:
            // SQLite keeps a NaN as NULL.
            if (kind == SQLITE_NULL)
                return SaveValue(std::numeric_limits<double>::quiet_NaN());
            // The value column is declared without a type, so SQLite leaves a double such as 2.0 a
            // float and this test holds for whole numbers too.
            if (kind != SQLITE_FLOAT)
                return std::nullopt;
            return SaveValue(sqlite3_column_double(statement, 1));
        case kString: {
            if (kind != SQLITE_TEXT)
                return std::nullopt;
            // The text is fetched before its size, so the size belongs to the form just returned.
            // Building the string by size keeps NUL bytes inside it.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            const int size = sqlite3_column_bytes(statement, 1);
            return SaveValue(std::string(text == nullptr ? "" : text, static_cast<size_t>(size)));
        }
        case kDateTime:
            if (kind != SQLITE_INTEGER)
                return std::nullopt;
            return SaveValue(FromNanoseconds(sqlite3_column_int64(statement, 1)));
        default:
            // Written by a newer build with a type this one does not know.
            return std::nullopt;
    }
}

// std::visit picks the overload for the type held. Booleans, both integer widths and time points
// all become SQLite integers, so true and a 32-bit 1 differ only in the type column.
void BindValue(sqlite3_stmt* statement, int index, const SaveValue& value) {
    struct Binder {
        sqlite3_stmt* statement;
        int index;
        void operator()(bool v) const { sqlite3_bind_int64(statement, index, v ? 1 : 0); }
        void operator()(std::int32_t v) const { sqlite3_bind_int64(statement, index, v); }
        void operator()(std::int64_t v) const { sqlite3_bind_int64(statement, index, v); }
        void operator()(double v) const { sqlite3_bind_double(statement, index, v); }
        void operator()(const std::string& v) const {
            sqlite3_bind_text(statement, index, v.data(), static_cast<int>(v.size()),
                              SQLITE_TRANSIENT);
        }
        void operator()(std::chrono::system_clock::time_point v) const {
            sqlite3_bind_int64(statement, index, ToNanoseconds(v));
        }
    };
    std::visit(Binder{statement, index}, value);
}

}  // namespace

SqliteSaveStore::OpenResult SqliteSaveStore::OpenInDirectory(
    const std::filesystem::path& directory) {
    // The error_code overload reports failure without throwing; a folder that already exists is no
    // error.
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec)
        return {nullptr,
                "cannot create the save folder " + directory.string() + ": " + ec.message()};
    return OpenFile(directory / kFileName);
}

SqliteSaveStore::OpenResult SqliteSaveStore::OpenFile(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the message. The text is
        // therefore copied out before the close, which accepts null.
        std::string error = "cannot open the save file " + file.string() + ": " +
                            (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return {nullptr, std::move(error)};
    }
    // The store owns the handle before Prepare runs, so a failure there closes it through the
    // destructor.
    std::unique_ptr<SqliteSaveStore> store(new SqliteSaveStore(db, file));
    std::string error;
    if (!store->Prepare(&error))
        return {nullptr, "cannot use the save file " + file.string() + ": " + error};
    return {std::move(store), {}};
}

SqliteSaveStore::SqliteSaveStore(sqlite3* db, std::filesystem::path path)
    : db_(db), path_(std::move(path)) {}

SqliteSaveStore::~SqliteSaveStore() {
    // Statements go first, because sqlite3_close refuses while one is outstanding. Finalizing null
    // does nothing, which covers a Prepare that stopped halfway.
    for (sqlite3_stmt* statement : {read_, write_, has_, delete_, deleteAll_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool SqliteSaveStore::Prepare(std::string* error) {
    // Another process on the same file (a second game instance) waits instead of failing.
    sqlite3_busy_timeout(db_, 2000);
    // WAL when the file system allows it; the rollback journal is just as durable with FULL.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS save_values("
        "  key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
    char* message = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = message != nullptr ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }
    // Each pair names the member that receives the statement and its SQL. The upsert replaces the
    // type together with the value: a key rewritten from a 32-bit integer to a string goes from
    // tag 1 to 4.
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&read_, "SELECT type, value FROM save_values WHERE key = ?1"},
        {&write_,
         "INSERT INTO save_values(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&has_, "SELECT 1 FROM save_values WHERE key = ?1"},
        {&delete_, "DELETE FROM save_values WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM save_values"},
    };
    for (const auto& [target, sql] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, target, nullptr) !=
            SQLITE_OK) {
            *error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

// For statements that return no rows, so SQLITE_DONE is the only success. No explicit transaction
// is open, so that step has also committed. The error text is read before the reset and clear,
// which run on failure as well.
bool SqliteSaveStore::RunStep(sqlite3_stmt* statement, const char* what, std::string_view key) {
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        engine::Log::Errorf("save store: {} \"{}\" failed: {}", what, key, sqlite3_errmsg(db_));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

std::optional<SaveValue> SqliteSaveStore::Read(std::string_view key) {
    BindKey(read_, 1, key);
    std::optional<SaveValue> value;
    const int rc = sqlite3_step(read_);
    if (rc == SQLITE_ROW) {
        // Must precede the reset, after which the column data is gone; DecodeRow returns a copy.
        // An absent key ends in SQLITE_DONE and is not logged.
        value = DecodeRow(read_);
    } else if (rc != SQLITE_DONE) {
        engine::Log::Errorf("save store: read \"{}\" failed: {}", key, sqlite3_errmsg(db_));
    }
    sqlite3_reset(read_);
    sqlite3_clear_bindings(read_);
    return value;
}

bool SqliteSaveStore::Write(std::string_view key, const SaveValue& value) {
    BindKey(write_, 1, key);
    sqlite3_bind_int(write_, 2, static_cast<int>(value.index()));
    BindValue(write_, 3, value);
    return RunStep(write_, "write", key);
}

bool SqliteSaveStore::HasKey(std::string_view key) {
    BindKey(has_, 1, key);
    const int rc = sqlite3_step(has_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        engine::Log::Errorf("save store: lookup \"{}\" failed: {}", key, sqlite3_errmsg(db_));
    sqlite3_reset(has_);
    sqlite3_clear_bindings(has_);
    // Uses the code saved from the step. A failed lookup also answers false, but has been logged.
    return rc == SQLITE_ROW;
}

bool SqliteSaveStore::DeleteKey(std::string_view key) {
    BindKey(delete_, 1, key);
    return RunStep(delete_, "delete", key);
}

bool SqliteSaveStore::DeleteAll() {
    // The statement has no parameters; "*" only fills the key's place in the log line.
    return RunStep(deleteAll_, "delete all", "*");
}

}  // namespace platform
