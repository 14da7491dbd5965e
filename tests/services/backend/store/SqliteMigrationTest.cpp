// Migrations that rebuild a SQLite table keep every row of a database made by the earlier
// schema.

#include "StoreFixture.h"

#include "services/backend/store/MigrationData.h"

namespace backend::testing {
namespace {

// The store is not opened in SetUp, because a test must first fill the old tables over a plain
// connection. Both then meet at url_, which names the same file.
class SqliteMigrationTest : public ::testing::Test {
  protected:
    void SetUp() override { url_ = FreshDatabaseUrl("sqlite", tempDir_); }
    void TearDown() override { std::filesystem::remove_all(tempDir_); }

    // The schema as it stood before `firstLeftOut`, recorded as the migration runner does.
    void MigrateUpTo(const std::string& firstLeftOut) {
        auto db = OpenDatabase(url_);
        ASSERT_TRUE(db) << db.error().message;
        ASSERT_TRUE((*db)->ExecuteScript(
            "CREATE TABLE schema_migrations (name TEXT PRIMARY KEY, applied_at BIGINT NOT NULL)"));
        for (const auto& file : MigrationFiles()) {
            // Names compare as text, so the zero-padded numbers give the order: "0001_initial.sql"
            // sorts before "0004_ledger_plain_rowid.sql" and runs, while the named file itself is
            // left out too.
            if (file.dialect != "sqlite" || file.name >= firstLeftOut)
                continue;
            ASSERT_TRUE((*db)->ExecuteScript(file.sql)) << file.name;
            // Migrate skips what is recorded here; without this row it would run the same script
            // again on tables that already exist.
            ASSERT_TRUE((*db)->Execute("INSERT INTO schema_migrations VALUES (?, 0)", {file.name}));
        }
        database_ = std::move(*db);
    }

    std::string url_;
    std::filesystem::path tempDir_;
    std::unique_ptr<Database> database_;
};

TEST_F(SqliteMigrationTest, LedgerRowsKeepTheirIdsAndNewRowsComeAfterThem) {
    MigrateUpTo("0004_ledger_plain_rowid.sql");
    // The ids leave gaps on purpose: a rebuild that numbered the rows afresh would turn 3 and 9
    // into 1 and 2. The rows chain from 0 to 100 to 70, which matches the balance.
    ASSERT_TRUE(database_->ExecuteScript(
        "INSERT INTO players (id, device_id, created_at) VALUES ('P1', 'dev-P1', 1);"
        "INSERT INTO balances VALUES ('P1', 'GO', 70);"
        "INSERT INTO ledger VALUES (3, 'P1', 'GO', 100, 'grant', 0, 100, 10);"
        "INSERT INTO ledger VALUES (9, 'P1', 'GO', -30, 'purchase:perk1', 100, 70, 11);"));
    // The plain connection is closed before the store opens and rebuilds the same file.
    database_.reset();

    auto store = Store::Open(url_, 2);
    ASSERT_TRUE(store) << store.error().message;
    auto migrated = (*store)->Migrate();
    ASSERT_TRUE(migrated) << migrated.error().message;
    // A lower bound, since every later SQLite migration is applied in the same call.
    EXPECT_GE(*migrated, 1);

    auto paid = (*store)->Write(
        [](StoreTransaction& tx) { return tx.ChangeBalance("P1", "GO", -20, "purchase:x", 12); });
    ASSERT_TRUE(paid && paid->has_value());
    EXPECT_EQ(**paid, 50);
    auto ledger = (*store)->Read([](StoreTransaction& tx) { return tx.GetLedger("P1"); });
    ASSERT_TRUE(ledger);
    ASSERT_EQ(ledger->size(), 3u);
    EXPECT_EQ((*ledger)[0].reason, "grant");
    EXPECT_EQ((*ledger)[1].after, 70);
    EXPECT_EQ((*ledger)[2].before, 70);
    EXPECT_EQ((*ledger)[2].after, 50);

    auto db = OpenDatabase(url_);
    ASSERT_TRUE(db);
    auto ids = (*db)->Query("SELECT id FROM ledger ORDER BY id");
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 3u);
    EXPECT_EQ((*ids)[0].Int(0), 3);
    EXPECT_EQ((*ids)[1].Int(0), 9);
    // The exact id does not matter, but one that filled a gap, such as 4, would sort the newest
    // row between the old ones.
    EXPECT_GT((*ids)[2].Int(0), 9);
    // SQLite drops a table's indexes along with the table, so a rebuild has to create this one
    // again.
    auto index = (*db)->Query("SELECT name FROM sqlite_master WHERE name = 'ledger_player'");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size(), 1u);
}

}  // namespace
}  // namespace backend::testing
