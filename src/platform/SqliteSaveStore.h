#pragma once
// The save store on one SQLite file. Each write is its own transaction with synchronous=FULL,
// so a value whose write returned survives the process being killed at once after.

#include "platform/SaveStore.h"

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteSaveStore final : public SaveStore {
  public:
    static constexpr const char* kFileName = "save.db";

    struct OpenResult {
        std::unique_ptr<SqliteSaveStore> store;  // null on failure
        std::string error;
    };

    // Opens (creating when needed) the folder and the save file kFileName inside it.
    static OpenResult OpenInDirectory(const std::filesystem::path& directory);
    // Opens (creating when needed) this exact file; its folder must exist.
    static OpenResult OpenFile(const std::filesystem::path& file);

    ~SqliteSaveStore() override;
    SqliteSaveStore(const SqliteSaveStore&) = delete;
    SqliteSaveStore& operator=(const SqliteSaveStore&) = delete;

    std::optional<SaveValue> Read(std::string_view key) override;
    bool Write(std::string_view key, const SaveValue& value) override;
    bool HasKey(std::string_view key) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    const std::filesystem::path& FilePath() const { return path_; }

  private:
    SqliteSaveStore(sqlite3* db, std::filesystem::path path);
    bool Prepare(std::string* error);
    bool RunStep(sqlite3_stmt* statement, const char* what, std::string_view key);

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

}  // namespace platform
