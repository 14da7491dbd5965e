/*
 * Checks, on SQLite and on PostgreSQL, how the database layer runs several statements as one batch
 * and how the store finds the owner of a session. The first test drives a Database directly
 * through begin, batch, commit and rollback, and reads the balance back after the rollbacks. The
 * second goes through Store and passes in clock values on both sides of the session's expiry.
 */
#include "StoreFixture.h"

namespace backend::testing {
namespace {

class BackendBatchTest : public BackendStoreTest {
  protected:
    // Gives -1 for a failed query or a missing row, a value that no step here writes, so the
    // caller's comparison fails as well instead of touching an empty result.
    std::int64_t Amount(Database& db) {
        auto rows = db.Query("SELECT amount FROM balances WHERE player_id = ? AND code = ?",
                             {std::string("P1"), std::string("GO")});
        EXPECT_TRUE(rows && rows->size() == 1);
        return rows && !rows->empty() ? rows->front().Int(0) : -1;
    }
};

TEST_P(BackendBatchTest, BatchAnswersInOrderAndAFailureUndoesTheWholeTransaction) {
    AddPlayer("P1");
    auto opened = OpenDatabase(url_);
    ASSERT_TRUE(opened) << opened.error().message;
    Database& db = **opened;
    const SqlParams owner{std::string("P1"), std::string("GO")};

    ASSERT_TRUE(db.BeginWrite());
    auto first =
        db.Batch({{"INSERT INTO balances (player_id, code, amount) VALUES (?, ?, 5)", owner},
                  {"SELECT amount FROM balances WHERE player_id = ? AND code = ?", owner},
                  {"SELECT id FROM players WHERE id = ?", {std::string("nobody")}}});
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_EQ(first->size(), 3u);
    // An INSERT still takes its place in the answers, as an empty row list, so answer i belongs to
    // statement i.
    EXPECT_TRUE((*first)[0].empty());
    ASSERT_EQ((*first)[1].size(), 1u);
    EXPECT_EQ((*first)[1].front().Int(0), 5);
    EXPECT_TRUE((*first)[2].empty());
    ASSERT_TRUE(db.Commit());

    // The second statement breaks the key: the first one's change must not survive.
    ASSERT_TRUE(db.BeginWrite());
    auto broken =
        db.Batch({{"UPDATE balances SET amount = 9 WHERE player_id = ? AND code = ?", owner},
                  {"INSERT INTO balances (player_id, code, amount) VALUES (?, ?, 1)", owner},
                  {"SELECT 1", {}}});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, StoreFailure::kConflict);
    // The caller still has to end the transaction after a failed batch. Reading 5 and not 9
    // afterwards shows that the UPDATE was undone too.
    db.Rollback();
    EXPECT_EQ(Amount(db), 5);

    // A failure in a transaction's very first statement, then a transaction that is rolled
    // back on purpose, then one with no statement at all: each still starts and ends cleanly.
    ASSERT_TRUE(db.BeginWrite());
    auto duplicate =
        db.Execute("INSERT INTO balances (player_id, code, amount) VALUES (?, ?, 1)", owner);
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().kind, StoreFailure::kConflict);
    db.Rollback();
    ASSERT_TRUE(db.BeginWrite());
    ASSERT_TRUE(
        db.Execute("UPDATE balances SET amount = 6 WHERE player_id = ? AND code = ?", owner));
    db.Rollback();
    EXPECT_EQ(Amount(db), 5);
    ASSERT_TRUE(db.BeginRead());
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(Amount(db), 5);
}

TEST_P(BackendBatchTest, SessionOwnerCarriesTheBanAndOnlyLiveTickets) {
    AddPlayer("P1");
    ASSERT_TRUE(
        store_->Write([](StoreTransaction& tx) { return tx.AddSession("hash", "P1", 2000); }));
    const auto owner = [&](const std::string& hash, std::int64_t now) {
        return store_->ReadStatement(
            [&](StoreTransaction& tx) { return tx.FindSessionOwner(hash, now); });
    };
    auto live = owner("hash", 1999);
    ASSERT_TRUE(live && live->has_value());
    EXPECT_EQ((*live)->playerId, "P1");
    EXPECT_FALSE((*live)->banned);
    // Expiry is exclusive: a session that ends at 2000 is live at 1999 and gone at 2000. The
    // lookup itself succeeds and its answer is empty, so this is not an error.
    auto expired = owner("hash", 2000);
    ASSERT_TRUE(expired);
    EXPECT_FALSE(expired->has_value());
    auto unknown = owner("other", 0);
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->has_value());

    // A ban leaves the session in place: the lookup still finds P1 and carries the flag, which
    // keeps a banned player distinct from an unknown ticket.
    ASSERT_TRUE(store_->Write([](StoreTransaction& tx) { return tx.SetBanned("P1", true); }));
    auto banned = owner("hash", 1999);
    ASSERT_TRUE(banned && banned->has_value());
    EXPECT_TRUE((*banned)->banned);
}

INSTANTIATE_TEST_SUITE_P(Databases, BackendBatchTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace backend::testing
