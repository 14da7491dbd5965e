#include "StoreFixture.h"

namespace backend::testing {
namespace {

class BackendAroundTest : public BackendStoreTest {};

// Around-player must be the slice of the full standings that starts at the player, for every
// player: ties ordered by id, the slice crossing from the tied group into lower values, and the
// last players getting a short slice.
TEST_P(BackendAroundTest, AroundIsTheStandingsSliceFromThePlayer) {
    const std::vector<std::pair<std::string, int>> values = {
        {"E", 7}, {"A", 5}, {"C", 5}, {"B", 5}, {"F", 9}, {"D", 1}, {"G", -3}, {"H", 5}};
    for (const auto& [id, value] : values)
        AddPlayer(id);
    auto written = store_->Write([&](StoreTransaction& tx) -> Outcome<Done> {
        for (const auto& [id, value] : values)
            if (auto set = tx.SetStatistic(id, "rating", 0, value, 1); !set)
                return set;
        // Another version with the same players must not count.
        return tx.SetStatistic("A", "rating", 1, 100, 1);
    });
    ASSERT_TRUE(written) << written.error().message;
    auto top =
        store_->Read([](StoreTransaction& tx) { return tx.LeaderboardTop("rating", 0, 0, 100); });
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), values.size());
    for (std::size_t at = 0; at < top->size(); ++at) {
        const std::string player = (*top)[at].playerId;
        auto around = store_->Read(
            [&](StoreTransaction& tx) { return tx.LeaderboardAround("rating", 0, player, 3); });
        ASSERT_TRUE(around) << around.error().message;
        const std::size_t expected = std::min<std::size_t>(3, top->size() - at);
        ASSERT_EQ(around->size(), expected) << player;
        for (std::size_t k = 0; k < expected; ++k) {
            EXPECT_EQ((*around)[k].playerId, (*top)[at + k].playerId) << player;
            EXPECT_EQ((*around)[k].position, (*top)[at + k].position) << player;
            EXPECT_EQ((*around)[k].value, (*top)[at + k].value) << player;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, BackendAroundTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace backend::testing
