/*
 * Checks that leaderboard positions match the order the database gives, on SQLite and on
 * PostgreSQL. The fixture asks for the same standings in up to three ways: from Store, from inside
 * a transaction, and with plain SQL on a separate connection. The tests compare these after
 * ordinary writes, rollbacks, version changes and concurrent use. A last unit test feeds
 * LeaderboardOrder by hand, without a database, to fix which copy of a row wins.
 */
#include "StoreFixture.h"

#include <atomic>
#include <random>
#include <thread>
#include <tuple>

namespace backend::testing {
namespace {

using Line = std::pair<std::string, std::int32_t>;

// Drops position and display name, so that a board can be compared with the id and value pairs
// DatabaseOrder returns or with a literal list.
std::vector<Line> Lines(const std::vector<LeaderboardEntry>& entries) {
    std::vector<Line> lines;
    for (const auto& entry : entries)
        lines.emplace_back(entry.playerId, entry.value);
    return lines;
}

class BackendLeaderboardOrderTest : public BackendStoreTest {
  protected:
    // The standings as the database itself orders them.
    std::vector<Line> DatabaseOrder(const std::string& name, std::uint32_t version) {
        // A connection of its own sees committed rows and bypasses the store's in-memory order,
        // which makes it an independent reference. Failures are reported with EXPECT and an empty
        // list, because ASSERT cannot be used in a function that returns a value.
        auto db = OpenDatabase(url_);
        EXPECT_TRUE(db);
        if (!db)
            return {};
        auto rows = (*db)->Query(
            "SELECT player_id, value FROM statistics WHERE name = ? AND version = ? "
            "ORDER BY value DESC, player_id ASC",
            {name, static_cast<std::int64_t>(version)});
        EXPECT_TRUE(rows);
        std::vector<Line> lines;
        if (rows)
            for (const auto& row : *rows)
                lines.emplace_back(row.Text(0), static_cast<std::int32_t>(row.Int(1)));
        return lines;
    }

    // The serving path (Store) and the one inside a transaction must give the same answer.
    std::vector<LeaderboardEntry> Top(const std::string& name, std::uint32_t version,
                                      std::int64_t start = 0, std::int64_t count = 100) {
        // The two reads run one after the other, not as one snapshot, so they are sure to agree
        // only while nobody is writing. The concurrent test therefore calls this after its threads
        // are joined.
        auto top = store_->LeaderboardTop(name, version, start, count);
        auto inTransaction = store_->Read(
            [&](StoreTransaction& tx) { return tx.LeaderboardTop(name, version, start, count); });
        EXPECT_TRUE(top && inTransaction);
        if (!top || !inTransaction)
            return {};
        EXPECT_EQ(Full(*top), Full(*inTransaction));
        return *top;
    }

    std::vector<LeaderboardEntry> Around(const std::string& name, std::uint32_t version,
                                         const std::string& player, std::int64_t count) {
        auto around = store_->LeaderboardAround(name, version, player, count);
        auto inTransaction = store_->Read([&](StoreTransaction& tx) {
            return tx.LeaderboardAround(name, version, player, count);
        });
        EXPECT_TRUE(around && inTransaction);
        if (!around || !inTransaction)
            return {};
        EXPECT_EQ(Full(*around), Full(*inTransaction));
        return *around;
    }

    // Turns entries into tuples of all four fields, so one EXPECT_EQ covers position, name, id and
    // value and can print a difference.
    static std::vector<std::tuple<std::int64_t, std::string, std::string, std::int32_t>> Full(
        const std::vector<LeaderboardEntry>& entries) {
        std::vector<std::tuple<std::int64_t, std::string, std::string, std::int32_t>> list;
        for (const auto& e : entries)
            list.emplace_back(e.position, e.displayName, e.playerId, e.value);
        return list;
    }

    // A failed ASSERT here leaves this helper but not the test that called it, so the test goes on
    // and may report further failures.
    void Set(const std::string& player, std::int32_t value, std::uint32_t version = 0) {
        auto set = store_->Write([&](StoreTransaction& tx) {
            return tx.SetStatistic(player, "rating", version, value, 1);
        });
        ASSERT_TRUE(set) << set.error().message;
    }
};

// Every position, tie and slice must be what the database's own ORDER BY gives: equal values
// ordered by id bytes (upper case before lower, '_' between them), negatives and both 32-bit
// ends, and a player without the statistic.
TEST_P(BackendLeaderboardOrderTest, RanksExactlyAsTheDatabaseOrders) {
    // Expected order: f, c, then the six fives as A, B, _a, a, ab, b, then d, e, Z9, z, g. The
    // smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int
    // before the minus is applied.
    const std::vector<Line> values = {{"b", 5},
                                      {"B", 5},
                                      {"a", 5},
                                      {"_a", 5},
                                      {"ab", 5},
                                      {"A", 5},
                                      {"Z9", -3},
                                      {"z", -3},
                                      {"c", 12},
                                      {"d", 0},
                                      {"e", -1},
                                      {"f", 2147483647},
                                      {"g", -2147483647 - 1}};
    for (const auto& [id, value] : values)
        AddPlayer(id);
    AddPlayer("none");
    auto named = store_->Write([](StoreTransaction& tx) { return tx.SetDisplayName("c", "Cleo"); });
    // Both the write and the answer inside it must be true.
    ASSERT_TRUE(named && *named);
    for (const auto& [id, value] : values)
        Set(id, value);

    const auto expected = DatabaseOrder("rating", 0);
    ASSERT_EQ(expected.size(), values.size());
    const auto top = Top("rating", 0);
    EXPECT_EQ(Lines(top), expected);
    for (std::size_t at = 0; at < top.size(); ++at) {
        EXPECT_EQ(top[at].position, static_cast<std::int64_t>(at));
        EXPECT_EQ(top[at].displayName, top[at].playerId == "c" ? "Cleo" : "");
    }
    // Starts inside the tied group: positions 4 to 6 are _a, a and ab. Positions count from the
    // top of the board, not from the start of the page.
    const auto page = Top("rating", 0, 4, 3);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].position, 4);
    EXPECT_EQ(Lines(page), std::vector<Line>(expected.begin() + 4, expected.begin() + 7));
    // There are 13 players at positions 0 to 12, so a start of 13 is just past the end and gives
    // an empty list, not an error.
    EXPECT_TRUE(Top("rating", 0, 13, 10).empty());

    for (std::size_t at = 0; at < expected.size(); ++at) {
        const auto around = Around("rating", 0, expected[at].first, 3);
        // Near the end the slice gets shorter: at 11, 13 - 11 = 2 entries remain, z and g.
        const std::size_t length = std::min<std::size_t>(3, expected.size() - at);
        ASSERT_EQ(around.size(), length) << expected[at].first;
        EXPECT_EQ(around[0].position, static_cast<std::int64_t>(at));
        EXPECT_EQ(Lines(around),
                  std::vector<Line>(expected.begin() + static_cast<long>(at),
                                    expected.begin() + static_cast<long>(at + length)));
    }
    // A player without the statistic and an id that was never created are answered alike: success
    // with an empty list.
    EXPECT_TRUE(Around("rating", 0, "none", 3).empty());
    EXPECT_TRUE(Around("rating", 0, "unknown", 3).empty());

    // The answers come from the order kept in memory: a write this Store did not make is not in
    // them (hence one serving process per database).
    auto db = OpenDatabase(url_);
    ASSERT_TRUE(db);
    ASSERT_TRUE((*db)->Execute("UPDATE statistics SET value = 100 WHERE player_id = 'g'"));
    // With 100 in the database g would rank second, behind f. Its old position 12 and old value
    // show that the row was not read again.
    const auto stale = Around("rating", 0, "g", 1);
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].position, 12);
    EXPECT_EQ(stale[0].value, -2147483647 - 1);
}

// Only committed writes move a player; a new version is a separate board.
TEST_P(BackendLeaderboardOrderTest, FollowsCommittedWritesOnly) {
    for (const auto* id : {"A", "B", "C"})
        AddPlayer(id);
    Set("A", 10);
    Set("B", 20);
    // This read has to come before the next writes: with the order already loaded, they must
    // update it in place and cannot simply be picked up by a later load.
    ASSERT_EQ(Around("rating", 0, "A", 1)[0].position, 1);  // loads the order

    Set("A", 30);
    Set("C", 25);
    EXPECT_EQ(Lines(Top("rating", 0)), (std::vector<Line>{{"A", 30}, {"C", 25}, {"B", 20}}));
    auto added = store_->Write(
        [](StoreTransaction& tx) { return tx.AddStatistic("B", "rating", 0, 11, 1); });
    ASSERT_TRUE(added);
    // 20 + 11 = 31 puts B ahead of A with 30, so an added delta moves a player just as a set value
    // does.
    EXPECT_EQ(Around("rating", 0, "B", 1)[0].position, 0);

    // Returning an error is what makes Write roll back. The return type is spelled out because the
    // lambda returns both an Outcome and a StoreError.
    auto refused = store_->Write([](StoreTransaction& tx) -> Outcome<Done> {
        if (auto set = tx.SetStatistic("C", "rating", 0, 99, 1); !set)
            return set;
        // Inside the transaction its own write counts.
        auto top = tx.LeaderboardTop("rating", 0, 0, 1);
        // The different message matters: if the transaction missed its own write, Write would
        // still fail, but the message check below would catch it.
        if (!top || top->empty() || (*top)[0].playerId != "C")
            return StoreError{StoreFailure::kError, "own write not seen"};
        return StoreError{StoreFailure::kRefused, "rolled back"};
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "rolled back");
    // C is back at 25, so the 99 reached neither the order in memory nor the database.
    EXPECT_EQ(Lines(Top("rating", 0)), (std::vector<Line>{{"B", 31}, {"A", 30}, {"C", 25}}));
    EXPECT_EQ(Lines(Top("rating", 0)), DatabaseOrder("rating", 0));

    EXPECT_TRUE(Top("rating", 1).empty());  // a new season starts empty
    Set("C", 1, 1);
    EXPECT_EQ(Lines(Top("rating", 1)), (std::vector<Line>{{"C", 1}}));
    // A has a value in version 0 but none in version 1 yet, so it has no place on this board.
    EXPECT_TRUE(Around("rating", 1, "A", 5).empty());
    EXPECT_EQ(Top("rating", 0).size(), 3u);
    Set("A", 5, 1);
    EXPECT_EQ(Lines(Top("rating", 1)), (std::vector<Line>{{"A", 5}, {"C", 1}}));
    EXPECT_EQ(Lines(Top("rating", 0)), DatabaseOrder("rating", 0));
}

// Writers and readers at once, the first reads racing the load: nothing breaks and the order
// ends equal to the database's.
TEST_P(BackendLeaderboardOrderTest, ConcurrentWritersAndReadersEndInStep) {
    constexpr int kPlayers = 40;
    auto id = [](int i) { return "p" + std::to_string(i); };
    auto seeded = store_->Write([&](StoreTransaction& tx) -> Outcome<Done> {
        for (int i = 0; i < kPlayers; ++i) {
            if (auto made = tx.CreatePlayer(id(i), "dev" + id(i), 1); !made)
                return made.error();
            // Values 0 to 6 shared by 40 players put five or six on each value, so ties are there
            // from the start.
            if (auto set = tx.SetStatistic(id(i), "rating", 0, i % 7, 1); !set)
                return set;
        }
        return Done{};
    });
    ASSERT_TRUE(seeded) << seeded.error().message;

    // Threads count their failures here, and the main thread checks the total once after joining
    // them.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&, w] {
            // A fixed seed per writer repeats the same players and deltas in each run; just the
            // interleaving differs.
            std::mt19937 random(static_cast<unsigned>(w));
            for (int n = 0; n < 150; ++n) {
                const std::string player = id(static_cast<int>(random() % kPlayers));
                // The cast comes before the subtraction, so deltas run from -10 to 10 and do not
                // wrap as unsigned numbers.
                const auto delta = static_cast<std::int32_t>(random() % 21) - 10;
                auto done = store_->Write([&](StoreTransaction& tx) {
                    return tx.AddStatistic(player, "rating", 0, delta, 1);
                });
                if (!done)
                    ++failures;
            }
        });
    for (int r = 0; r < 4; ++r)
        threads.emplace_back([&, r] {
            for (int n = 0; n < 150; ++n) {
                auto read = store_->Read([&](StoreTransaction& tx) {
                    return tx.LeaderboardAround("rating", 0, id((n + r) % kPlayers), 10);
                });
                auto top = store_->Read(
                    [&](StoreTransaction& tx) { return tx.LeaderboardTop("rating", 0, 0, 100); });
                // Writers change values but never add or remove a player, so at any moment the
                // board must hold all 40 and the asked player must be on it.
                if (!read || read->empty() || !top || top->size() != kPlayers)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Lines(Top("rating", 0)), DatabaseOrder("rating", 0));
}

// Copies of a row arrive out of order (two commits racing to apply, or a load that read a row
// before a write applied while it ran): the one written last wins.
TEST(LeaderboardOrderUnitTest, KeepsTheLastWrittenCopyOfARow) {
    LeaderboardOrder order;
    order.Apply("p", 7, 3);
    order.Apply("q", 1, 1);
    // The load meets copies applied before it. For p the applied 7 with number 3 beats the loaded
    // 9 with number 2; for q the loaded 5 with number 2 beats the applied 1 with number 1.
    order.FinishLoad({{"rating", 0, "p", 9, 2}, {"rating", 0, "q", 5, 2}, {"rating", 0, "r", 4, 1}},
                     true);
    ASSERT_EQ(order.CurrentState(), LeaderboardOrder::State::kReady);
    // An equal number does not replace a copy either: both copies of r carry 1, and r stays at 4.
    order.Apply("r", 8, 1);  // older than the loaded copy
    order.Apply("q", 6, 3);
    EXPECT_EQ(Lines(order.Top(0, 10)), (std::vector<Line>{{"p", 7}, {"q", 6}, {"r", 4}}));
    EXPECT_EQ(order.Around("q", 5)[0].position, 1);

    LeaderboardOrder unordered;
    // Loaded rows must already be in standings order. Here b comes before a at the same value 5,
    // which breaks the id order, so the whole load is rejected instead of being sorted.
    unordered.FinishLoad({{"rating", 0, "b", 5, 1}, {"rating", 0, "a", 5, 1}}, true);
    EXPECT_EQ(unordered.CurrentState(), LeaderboardOrder::State::kUnusable);
}

INSTANTIATE_TEST_SUITE_P(Databases, BackendLeaderboardOrderTest,
                         ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace backend::testing
