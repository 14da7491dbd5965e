#pragma once
// Opens a fresh, migrated store for each test: a SQLite file in a temporary directory, or a
// new database in the PostgreSQL cluster named by ZEPHURRA_TEST_POSTGRES_URL.

#include "backend/PostgresTestCluster.h"
#include "services/backend/store/Store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace backend::testing {

inline std::string RandomSuffix() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> pick;
    return std::to_string(pick(device) % 100000000000ULL);
}

// A fresh database's address, or empty when the kind is not available here.
inline std::string FreshDatabaseUrl(const std::string& kind, std::filesystem::path& tempDir) {
    if (kind == "sqlite") {
        tempDir = std::filesystem::temp_directory_path() / ("zephurra-store-" + RandomSuffix());
        std::filesystem::create_directories(tempDir);
        return "sqlite://" + (tempDir / "backend.db").string();
    }
    const std::string admin = PostgresTestClusterUrl();
    if (admin.empty())
        return {};
    auto adminDb = OpenDatabase(admin);
    if (!adminDb)
        return {};
    const std::string name = "zt_" + RandomSuffix();
    if (!(*adminDb)->ExecuteScript("CREATE DATABASE " + name))
        return {};
    std::string url = admin;
    return url.substr(0, url.rfind('/') + 1) + name;
}

class BackendStoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        url_ = FreshDatabaseUrl(GetParam(), tempDir_);
        if (url_.empty())
            ZEPHURRA_WITHOUT_POSTGRES_TEST_CLUSTER();
        auto store = Store::Open(url_, 4);
        ASSERT_TRUE(store) << store.error().message;
        store_ = std::move(*store);
        auto migrated = store_->Migrate();
        ASSERT_TRUE(migrated) << migrated.error().message;
    }
    void TearDown() override {
        store_.reset();
        if (!tempDir_.empty())
            std::filesystem::remove_all(tempDir_);
    }

    // A new player with the given id (device "dev-" + id).
    void AddPlayer(const std::string& id) {
        auto created = store_->Write(
            [&](StoreTransaction& tx) { return tx.CreatePlayer(id, "dev-" + id, 1000); });
        ASSERT_TRUE(created && *created);
    }

    std::string url_;
    std::filesystem::path tempDir_;
    std::unique_ptr<Store> store_;
};

}  // namespace backend::testing
