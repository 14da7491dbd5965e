/*
 * Checks the store's behaviour on SQLite and PostgreSQL alike, from accounts, names and sessions
 * to balances, leaderboards, inventory and title content. The fixture hands every test a freshly
 * migrated store, and the tests change it through Write and mostly look at the result in a later
 * Read, so what they see has been committed. Results often have two layers: the outer one says
 * whether the transaction ran, the inner bool or optional whether the change was accepted or the
 * row found. The outer layer is asserted first, because reading the inner one depends on it.
 */
#include "StoreFixture.h"

#include <atomic>
#include <numeric>
#include <thread>
#include <tuple>

namespace backend::testing {
namespace {

// The fixture has already migrated this database, so a second call finds nothing left to apply and
// returns 0, the number of migrations it ran.
TEST_P(BackendStoreTest, MigrationsApplyOnceAndAreRecorded) {
    auto again = store_->Migrate();
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, 0);
    auto names = store_->AppliedMigrations();
    ASSERT_TRUE(names);
    ASSERT_FALSE(names->empty());
    EXPECT_EQ(names->front(), "0001_initial.sql");
    // The health check's write, twice: the row is kept, not added again.
    for (const std::int64_t now : {10, 20}) {
        auto touched =
            store_->Write([&](StoreTransaction& tx) { return tx.TouchHealthCheck(now); });
        ASSERT_TRUE(touched) << touched.error().message;
    }
}

TEST_P(BackendStoreTest, AccountsAreFoundByDeviceAndDevicesAreUnique) {
    AddPlayer("P1");
    // The id P2 is new but AddPlayer gave "dev-P1" to P1. A taken device is an ordinary answer:
    // the transaction succeeds and carries false, so callers must look at both layers.
    auto duplicate =
        store_->Write([](StoreTransaction& tx) { return tx.CreatePlayer("P2", "dev-P1", 5); });
    ASSERT_TRUE(duplicate);
    EXPECT_FALSE(*duplicate);

    auto found = store_->Read([](StoreTransaction& tx) { return tx.FindPlayerByDevice("dev-P1"); });
    ASSERT_TRUE(found && found->has_value());
    EXPECT_EQ((*found)->playerId, "P1");
    EXPECT_FALSE((*found)->banned);
    EXPECT_FALSE((*found)->displayName.has_value());

    ASSERT_TRUE(store_->Write([](StoreTransaction& tx) { return tx.SetBanned("P1", true); }));
    auto banned = store_->Read([](StoreTransaction& tx) { return tx.FindPlayer("P1"); });
    ASSERT_TRUE(banned && banned->has_value());
    EXPECT_TRUE((*banned)->banned);
    auto missing = store_->Read([](StoreTransaction& tx) { return tx.FindPlayer("nobody"); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
}

TEST_P(BackendStoreTest, DisplayNamesAreUniqueIgnoringCaseAndStoredVerbatim) {
    AddPlayer("P1");
    AddPlayer("P2");
    // The quote would end an SQL string literal if the name were pasted into the statement, so
    // this name only comes back whole when it is handled as data.
    const std::string tricky = "Bob'); DROP";
    auto set = store_->Write([&](StoreTransaction& tx) { return tx.SetDisplayName("P1", tricky); });
    ASSERT_TRUE(set && *set);
    // Differs from P1's name in case alone, so both give the same key and P2 is turned down.
    auto clash =
        store_->Write([](StoreTransaction& tx) { return tx.SetDisplayName("P2", "bob'); drop"); });
    ASSERT_TRUE(clash);
    EXPECT_FALSE(*clash);
    // The owner may change the case of its own name.
    auto recase =
        store_->Write([](StoreTransaction& tx) { return tx.SetDisplayName("P1", "BOB'); DROP"); });
    ASSERT_TRUE(recase && *recase);
    // One more letter makes another key, and the earlier refusal does not stop P2 from taking a
    // free name.
    auto freed =
        store_->Write([&](StoreTransaction& tx) { return tx.SetDisplayName("P2", tricky + "x"); });
    ASSERT_TRUE(freed && *freed);

    auto player = store_->Read([](StoreTransaction& tx) { return tx.FindPlayer("P1"); });
    ASSERT_TRUE(player && player->has_value());
    // The name comes back in its last spelling, not in the folded form used for comparing.
    EXPECT_EQ((*player)->displayName, "BOB'); DROP");
}

// Puts a migrated database back into its earlier state by hand: old keys are written over the rows
// and the record of the refold is deleted, so that the next Migrate runs that step again on real
// data.
TEST_P(BackendStoreTest, NamesStoredBeforeUnicodeFoldingAreRefoldedAndStillBlock) {
    for (const auto* id : {"P1", "P2", "P3", "P4"})
        AddPlayer(id);
    // Keys as they were written when only ASCII letters folded, and the refold not yet run;
    // P2 and P3 hold names that fold alike now.
    {
        auto db = OpenDatabase(url_);
        ASSERT_TRUE(db) << db.error().message;
        // With ASCII folding "Öl-Baron" became "Öl-baron": the B was lowered and the Ö left alone.
        // P3's "öl-baron" therefore had a different key and both names could be stored. P1's key
        // equals its name, as Ä was its only capital.
        for (const auto& [id, name, key] : {std::tuple{"P1", "\u00c4rger123", "\u00c4rger123"},
                                            std::tuple{"P2", "\u00d6l-Baron", "\u00d6l-baron"},
                                            std::tuple{"P3", "\u00f6l-baron", "\u00f6l-baron"}})
            ASSERT_TRUE((*db)->Execute(
                "UPDATE players SET display_name = ?, name_key = ? WHERE id = ?", {name, key, id}));
        ASSERT_TRUE((*db)->Execute("DELETE FROM schema_migrations WHERE name = ?",
                                   {std::string("0005_name_keys_case_folded")}));
    }
    auto migrated = store_->Migrate();
    ASSERT_TRUE(migrated) << migrated.error().message;
    // Only the step whose record was deleted runs again; the others are still recorded and are
    // skipped.
    EXPECT_EQ(*migrated, 1);

    // Joins both result layers into one bool: true only when the transaction ran and the name was
    // accepted.
    const auto setName = [&](const char* id, const std::string& name) {
        auto set = store_->Write([&](StoreTransaction& tx) { return tx.SetDisplayName(id, name); });
        return set && *set;
    };
    // The old folding gave "ärger123" here against the stored "Ärger123", which would not have
    // clashed. Being refused shows that P1's key was rewritten.
    EXPECT_FALSE(setName("P4", "\u00e4RGER123"));
    // Folds to the same key as the names of P2 and P3, so the refold must leave that key blocked
    // even though two players share it.
    EXPECT_FALSE(setName("P4", "\u00d6L-BARON"));
    EXPECT_TRUE(setName("P1", "\u00c4RGER123"));  // its own name in other letters
    // The refold touches keys, not names: both players of the clashing pair keep the spelling they
    // had, and neither loses its name.
    for (const auto& [id, name] :
         {std::pair{"P2", "\u00d6l-Baron"}, std::pair{"P3", "\u00f6l-baron"}}) {
        auto player = store_->Read([&](StoreTransaction& tx) { return tx.FindPlayer(id); });
        ASSERT_TRUE(player && player->has_value());
        EXPECT_EQ((*player)->displayName, name);
    }
    EXPECT_TRUE(setName("P4", "Tama-4"));
}

// The session ends at 2000, and the end is exclusive: it is found at 1999 and no longer at 2000.
TEST_P(BackendStoreTest, SessionsExpire) {
    AddPlayer("P1");
    ASSERT_TRUE(
        store_->Write([](StoreTransaction& tx) { return tx.AddSession("hash", "P1", 2000); }));
    auto live = store_->Read([](StoreTransaction& tx) { return tx.FindSession("hash", 1999); });
    ASSERT_TRUE(live && live->has_value());
    EXPECT_EQ(**live, "P1");
    // The row is still in the table at this point, since the deletion below removes one.
    // FindSession must therefore compare the time itself and not rely on the cleanup having run.
    auto expired = store_->Read([](StoreTransaction& tx) { return tx.FindSession("hash", 2000); });
    ASSERT_TRUE(expired);
    EXPECT_FALSE(expired->has_value());
    auto unknown = store_->Read([](StoreTransaction& tx) { return tx.FindSession("other", 0); });
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->has_value());
    // Uses the same boundary as the lookup: a session ending at 2000 counts as expired at 2000.
    auto removed =
        store_->Write([](StoreTransaction& tx) { return tx.DeleteExpiredSessions(2000); });
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 1);
}

TEST_P(BackendStoreTest, BalanceChangesWriteTheLedgerAndNeverGoNegative) {
    AddPlayer("P1");
    auto granted = store_->Write(
        [](StoreTransaction& tx) { return tx.ChangeBalance("P1", "FG", 120, "grant", 10); });
    ASSERT_TRUE(granted && granted->has_value());
    EXPECT_EQ(**granted, 120);
    // 120 - 121 is -1, the smallest possible overdraft. The refusal is an empty optional inside a
    // successful result, not an error.
    auto overdraw = store_->Write(
        [](StoreTransaction& tx) { return tx.ChangeBalance("P1", "FG", -121, "spend", 11); });
    ASSERT_TRUE(overdraw);
    EXPECT_FALSE(overdraw->has_value());
    // 120 + 2147483647 lies beyond the largest signed 32-bit value, so the grant is refused as a
    // whole instead of wrapping round or being cut to the maximum.
    auto overflow = store_->Write(
        [](StoreTransaction& tx) { return tx.ChangeBalance("P1", "FG", 2147483647, "grant", 11); });
    ASSERT_TRUE(overflow);
    EXPECT_FALSE(overflow->has_value());
    // 120 - 20 is 100, so neither refused change has moved the balance.
    auto spent = store_->Write(
        [](StoreTransaction& tx) { return tx.ChangeBalance("P1", "FG", -20, "spend", 12); });
    ASSERT_TRUE(spent && spent->has_value());
    EXPECT_EQ(**spent, 100);

    auto ledger = store_->Read([](StoreTransaction& tx) { return tx.GetLedger("P1"); });
    ASSERT_TRUE(ledger);
    // Four changes were tried but only the two accepted ones have rows. Each row starts where the
    // one before ended: 0 to 120, then 120 to 100.
    ASSERT_EQ(ledger->size(), 2u);
    EXPECT_EQ((*ledger)[0].before, 0);
    EXPECT_EQ((*ledger)[0].after, 120);
    EXPECT_EQ((*ledger)[0].reason, "grant");
    EXPECT_EQ((*ledger)[1].before, 120);
    EXPECT_EQ((*ledger)[1].after, 100);
    EXPECT_EQ((*ledger)[1].delta, -20);
}

TEST_P(BackendStoreTest, AFailedTransactionLeavesNothingBehind) {
    AddPlayer("P1");
    // Returning an error from the callback is what rolls the transaction back. The gold and the
    // item are both written first, so that there is something to undo in several tables.
    auto refused = store_->Write([](StoreTransaction& tx) -> Outcome<Done> {
        auto granted = tx.ChangeBalance("P1", "GO", 500, "grant", 1);
        if (!granted)
            return granted.error();
        ItemInstance item{"gun2", "I1", "gun", "gun2", {}, {}, 1, {}, {}};
        auto added = tx.AddItem("P1", item);
        if (!added)
            return added.error();
        return StoreError{StoreFailure::kRefused, "changed my mind"};
    });
    ASSERT_FALSE(refused);
    // The callback's error reaches the caller unchanged. It also proves that the two writes went
    // through, as a failure in either would have returned its own message.
    EXPECT_EQ(refused.error().message, "changed my mind");
    auto balances = store_->Read([](StoreTransaction& tx) { return tx.GetBalances("P1"); });
    ASSERT_TRUE(balances);
    EXPECT_TRUE(balances->balances.empty());
    auto ledger = store_->Read([](StoreTransaction& tx) { return tx.GetLedger("P1"); });
    ASSERT_TRUE(ledger);
    EXPECT_TRUE(ledger->empty());
    auto inventory = store_->Read([](StoreTransaction& tx) { return tx.GetInventory("P1"); });
    ASSERT_TRUE(inventory);
    EXPECT_TRUE(inventory->empty());
}

// The balance of 100 covers exactly one spend of 100, and 50 threads compete for it over the
// fixture's pool of 4 connections.
TEST_P(BackendStoreTest, ConcurrentSpendsOfTheSameGoldSucceedOnce) {
    AddPlayer("P1");
    ASSERT_TRUE(store_->Write(
        [](StoreTransaction& tx) { return tx.ChangeBalance("P1", "FG", 100, "grant", 1); }));
    std::atomic<int> succeeded{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 50; ++i) {
        threads.emplace_back([&] {
            auto spent = store_->Write([](StoreTransaction& tx) -> Outcome<bool> {
                // Taken before the balance is touched, so that spends of one player wait for each
                // other and each works from the balance the previous one committed.
                auto locked = tx.LockPlayer("P1");
                if (!locked)
                    return locked.error();
                auto changed = tx.ChangeBalance("P1", "FG", -100, "spend", 2);
                if (!changed)
                    return changed.error();
                // Too little gold is a normal false and not an error, so the 49 losing threads
                // raise neither counter.
                return changed->has_value();
            });
            if (!spent)
                ++failed;
            else if (*spent)
                ++succeeded;
        });
    }
    // The threads use the counters and the store by reference, so all must have ended before
    // anything is read.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(succeeded.load(), 1);
    // Waiting for a lock or a connection may slow a spend down but must not surface as a failed
    // transaction.
    EXPECT_EQ(failed.load(), 0);
    auto ledger = store_->Read([](StoreTransaction& tx) { return tx.GetLedger("P1"); });
    ASSERT_TRUE(ledger);
    const auto sum =
        std::accumulate(ledger->begin(), ledger->end(), std::int64_t{0},
                        [](std::int64_t s, const LedgerEntry& e) { return s + e.delta; });
    EXPECT_EQ(sum, 0);
    // The sum of 100 - 100 would also be 0 if a grant and a spend had each been written twice, so
    // the row count is checked as well.
    EXPECT_EQ(ledger->size(), 2u);
}

// Version 7 ends up with B at 9, A and C at 5 and D at 3. Everything is written in one
// transaction, whose callback passes on the first error and so drops the whole set.
TEST_P(BackendStoreTest, StatisticsKeepVersionsAndRankWithoutScanning) {
    for (const auto* id : {"A", "B", "C", "D"})
        AddPlayer(id);
    auto written = store_->Write([](StoreTransaction& tx) -> Outcome<Done> {
        for (const auto& [id, value] :
             std::vector<std::pair<std::string, int>>{{"A", 5}, {"B", 9}, {"C", 5}, {"D", 1}}) {
            auto set = tx.SetStatistic(id, "0_win_season", 7, value, 1);
            if (!set)
                return set;
        }
        // An older version of the same statistic. If versions were mixed, these 40 points would
        // put A ahead of B in the list for version 7.
        auto old = tx.SetStatistic("A", "0_win_season", 6, 40, 1);
        if (!old)
            return old;
        // Adds to the stored value where SetStatistic replaces it: D goes from 1 to 3.
        auto added = tx.AddStatistic("D", "0_win_season", 7, 2, 1);
        if (!added)
            return added.error();
        return Done{};
    });
    ASSERT_TRUE(written) << written.error().message;

    auto top = store_->Read(
        [](StoreTransaction& tx) { return tx.LeaderboardTop("0_win_season", 7, 0, 100); });
    ASSERT_TRUE(top) << top.error().message;
    ASSERT_EQ(top->size(), 4u);
    std::vector<std::string> order;
    for (const auto& entry : *top)
        order.push_back(entry.playerId);
    // A and C tie at 5 and must still come in a fixed order, A first. Positions count from 0 and
    // are not shared by a tie, so C is at 2 and D at 3.
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ((*top)[3].value, 3);
    EXPECT_EQ((*top)[3].position, 3);

    // With room for one entry the list holds just the player asked for, and its position is still
    // the one in the whole ranking, not its place in this short list.
    auto around = store_->Read(
        [](StoreTransaction& tx) { return tx.LeaderboardAround("0_win_season", 7, "C", 1); });
    ASSERT_TRUE(around);
    ASSERT_EQ(around->size(), 1u);
    EXPECT_EQ((*around)[0].playerId, "C");
    EXPECT_EQ((*around)[0].position, 2);

    auto previous = store_->Read(
        [](StoreTransaction& tx) { return tx.LeaderboardTop("0_win_season", 6, 0, 100); });
    ASSERT_TRUE(previous);
    ASSERT_EQ(previous->size(), 1u);
    EXPECT_EQ((*previous)[0].value, 40);
    // Nothing was written for version 5; an unranked player gives an empty list and not an error.
    auto none = store_->Read(
        [](StoreTransaction& tx) { return tx.LeaderboardAround("0_win_season", 5, "A", 1); });
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_P(BackendStoreTest, InventoryBelongsToItsPlayer) {
    AddPlayer("P1");
    AddPlayer("P2");
    ItemInstance perk{"perk1", "I1", "perk", "perk1", {}, 1, 5, "GO", 100u};
    ASSERT_TRUE(store_->Write([&](StoreTransaction& tx) { return tx.AddItem("P1", perk); }));
    // Names no player: the instance id alone picks the item, unlike the lookup and the removal
    // below.
    ASSERT_TRUE(store_->Write([](StoreTransaction& tx) { return tx.SetRemainingUses("I1", 2); }));
    auto own = store_->Read([](StoreTransaction& tx) { return tx.FindItemInstance("P1", "I1"); });
    ASSERT_TRUE(own && own->has_value());
    EXPECT_EQ((*own)->remainingUses, 2);
    EXPECT_EQ((*own)->unitPrice, 100u);
    // The item exists, but under P1. Asking as P2 gives the same empty answer as an item that does
    // not exist.
    auto others =
        store_->Read([](StoreTransaction& tx) { return tx.FindItemInstance("P2", "I1"); });
    ASSERT_TRUE(others);
    EXPECT_FALSE(others->has_value());
    // The wrong owner gets false and the item stays, which the removal by P1 afterwards confirms.
    auto stolen = store_->Write([](StoreTransaction& tx) { return tx.RemoveItem("P2", "I1"); });
    ASSERT_TRUE(stolen);
    EXPECT_FALSE(*stolen);
    auto removed = store_->Write([](StoreTransaction& tx) { return tx.RemoveItem("P1", "I1"); });
    ASSERT_TRUE(removed && *removed);
}

TEST_P(BackendStoreTest, PlayerDataAndLanguageVersions) {
    AddPlayer("P1");
    ASSERT_TRUE(store_->Write(
        [](StoreTransaction& tx) { return tx.SetReadOnlyData("P1", "gun", "gun1", 3); }));
    // The same player and key again, so the value and its time are both replaced: "gun2" at 4.
    ASSERT_TRUE(store_->Write(
        [](StoreTransaction& tx) { return tx.SetReadOnlyData("P1", "gun", "gun2", 4); }));
    auto data = store_->Read([](StoreTransaction& tx) { return tx.GetReadOnlyData("P1"); });
    ASSERT_TRUE(data);
    EXPECT_EQ(data->at("gun").value, "gun2");
    EXPECT_EQ(data->at("gun").lastUpdated, 4);

    ASSERT_TRUE(
        store_->Write([](StoreTransaction& tx) { return tx.SetCounter("P1", "bonus", 77); }));
    auto counter = store_->Read([](StoreTransaction& tx) { return tx.GetCounter("P1", "bonus"); });
    ASSERT_TRUE(counter && counter->has_value());
    EXPECT_EQ(**counter, 77);

    // The last argument is the version the caller believes is current, 0 when no language has been
    // set. An accepted change returns the new version, here 1.
    auto first = store_->Write([](StoreTransaction& tx) { return tx.SetLanguage("P1", "ja", 0); });
    ASSERT_TRUE(first && first->has_value());
    EXPECT_EQ(**first, 1);
    // Still sends 0 although the stored version is now 1, so the change is based on an outdated
    // state and comes back empty.
    auto stale = store_->Write([](StoreTransaction& tx) { return tx.SetLanguage("P1", "en", 0); });
    ASSERT_TRUE(stale);
    EXPECT_FALSE(stale->has_value());
}

// Seeds the same content twice under the same ids. A second insert would show up as two entries in
// the catalog, the offers or the news.
TEST_P(BackendStoreTest, TitleContentIsReplacedNotDuplicated) {
    CatalogItem gun;
    gun.itemId = "gun1";
    gun.itemClass = "gun";
    gun.customData = R"({"power":"300"})";
    gun.virtualCurrencyPrices = {{"GO", 100}};
    StoreItem offer{"gun1", {{"GO", 100}}, std::nullopt};
    for (int round = 0; round < 2; ++round) {
        auto put = store_->Write([&](StoreTransaction& tx) -> Outcome<Done> {
            auto a = tx.PutCatalogItem(gun, 0);
            if (!a)
                return a;
            auto b = tx.PutStoreItem("default", offer, 0);
            if (!b)
                return b;
            auto c = tx.PutNews("n1", TitleNewsItem{"Hello", "World", 50});
            if (!c)
                return c;
            // The only value that differs between rounds: "1.0.0", then "1.0.1". Reading the
            // second one back shows that the later write replaces the first and is not skipped
            // because the key exists.
            return tx.SetTitleData("andVer", "1.0." + std::to_string(round));
        });
        ASSERT_TRUE(put) << put.error().message;
    }
    auto catalog = store_->Read([](StoreTransaction& tx) { return tx.GetCatalog(); });
    ASSERT_TRUE(catalog);
    ASSERT_EQ(catalog->size(), 1u);
    // Compares the whole item, so the custom data and the price table must also survive storage
    // unchanged.
    EXPECT_EQ(catalog->front(), gun);
    auto offers = store_->Read([](StoreTransaction& tx) { return tx.GetStore("default"); });
    ASSERT_TRUE(offers);
    ASSERT_EQ(offers->size(), 1u);
    EXPECT_EQ(offers->front(), offer);
    auto news = store_->Read([](StoreTransaction& tx) { return tx.GetNews(10); });
    ASSERT_TRUE(news);
    EXPECT_EQ(news->size(), 1u);
    auto title = store_->Read([](StoreTransaction& tx) { return tx.GetTitleData(); });
    ASSERT_TRUE(title);
    EXPECT_EQ(title->at("andVer"), "1.0.1");
}

TEST_P(BackendStoreTest, ReceiptsAndSignedValuesAreUsedOnce) {
    AddPlayer("P1");
    AddPlayer("P2");
    auto first = store_->Write(
        [](StoreTransaction& tx) { return tx.UseReceipt("google", "tok", "P1", "gold600", 1); });
    ASSERT_TRUE(first && *first);
    // Another player and a later time, but the same shop and token: a receipt is spent for
    // everyone, not just for the player who used it first.
    auto reused = store_->Write(
        [](StoreTransaction& tx) { return tx.UseReceipt("google", "tok", "P2", "gold600", 2); });
    ASSERT_TRUE(reused);
    EXPECT_FALSE(*reused);

    auto value =
        store_->Write([](StoreTransaction& tx) { return tx.UseSignedValue("P1", "1,6,100", 1); });
    ASSERT_TRUE(value && *value);
    auto replay =
        store_->Write([](StoreTransaction& tx) { return tx.UseSignedValue("P1", "1,6,100", 2); });
    ASSERT_TRUE(replay);
    EXPECT_FALSE(*replay);
    // Signed values are counted per player, unlike receipts, so P2 may use the text that P1 has
    // already used.
    auto otherPlayer =
        store_->Write([](StoreTransaction& tx) { return tx.UseSignedValue("P2", "1,6,100", 2); });
    ASSERT_TRUE(otherPlayer && *otherPlayer);
    // The limit is exclusive: P1's value from time 1 goes and P2's from time 2 stays. The refused
    // replay at time 2 must not have renewed P1's row, or nothing would be removed.
    auto pruned =
        store_->Write([](StoreTransaction& tx) { return tx.DeleteSignedValuesBefore(2); });
    ASSERT_TRUE(pruned);
    EXPECT_EQ(*pruned, 1);
}

TEST_P(BackendStoreTest, EventsAndPushTokensAreKept) {
    AddPlayer("P1");
    ASSERT_TRUE(store_->Write([](StoreTransaction& tx) {
        return tx.AddPlayerEvent(PlayerEvent{"P1", "init_player_error", R"({"error":"x"})", 9});
    }));
    ASSERT_TRUE(store_->Write(
        [](StoreTransaction& tx) { return tx.SetPushToken("P1", "android", "t1", 1); }));
    // One token is kept per player and platform, so the second call overwrites "t1" and the lookup
    // has a single answer.
    ASSERT_TRUE(store_->Write(
        [](StoreTransaction& tx) { return tx.SetPushToken("P1", "android", "t2", 2); }));
    auto events = store_->Read([](StoreTransaction& tx) { return tx.GetPlayerEvents("P1"); });
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ(events->front().name, "init_player_error");
    auto token =
        store_->Read([](StoreTransaction& tx) { return tx.GetPushToken("P1", "android"); });
    ASSERT_TRUE(token && token->has_value());
    EXPECT_EQ(**token, "t2");
}

// The parameter picks the database in FreshDatabaseUrl and also serves as the test name's suffix,
// so it must stay within the letters, digits and underscores that GoogleTest allows there. Without
// a PostgreSQL cluster the address is empty and the fixture's SetUp deals with that.
INSTANTIATE_TEST_SUITE_P(Databases, BackendStoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace backend::testing
