/*
 * Creates three players, gives each a different number of wins through signed script calls, and
 * checks that the top list and the list around a player report the same order, position and
 * version. The wins have to be written before either list is read, because the expectations come
 * from the loop that sends them. A second test covers the two empty outcomes: a player without a
 * value, and a statistic that has no next reset.
 */
#include "ClientFixture.h"

#include <algorithm>

namespace backend::testing {
namespace {

using BackendClientLeaderboardTest = ClientFixture;

TEST_F(BackendClientLeaderboardTest, TopAndAroundPlayerAgree) {
    // Three players with 3, 1 and 2 team-match wins this week.
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::string> ids;
    for (const int wins : {3, 1, 2}) {
        clients.push_back(MakeClient(server_->BaseUrl()));
        Client& client = *clients.back();
        ids.push_back(NewPlayer(client).playerId);
        for (int match = 0; match < wins; ++match) {
            // The second field counts up from 1 for each player, so the player with 3 wins sends
            // three different values even when Now() returns the same second for all of them.
            const std::string value = "0," + std::to_string(match + 1) +
                                      ",0,0,1,1,15000000,3500000,600," + std::to_string(Now());
            auto stats = SignedScript(client, "UpdateStats", value);
            // Two checks are needed: the first shows that the call was answered, while a refusal
            // by the script itself arrives inside functionResult as "error".
            ASSERT_TRUE(stats.ok() && stats->functionResult);
            ASSERT_FALSE(stats->functionResult->contains("error")) << stats->functionResult->dump();
        }
    }

    auto top = Await<LeaderboardResult>([&](auto callback) {
        clients[0]->GetLeaderboard({"0_win_season", 0, 100, std::nullopt}, std::move(callback));
    });
    ASSERT_TRUE(top.ok()) << top.error().report;
    ASSERT_TRUE(top->nextReset);
    EXPECT_GT(*top->nextReset, Now());
    // These pointers refer into top->leaderboard, so top has to stay alive and unchanged until the
    // last use. The filter keeps the board's order, which the index checks below rely on, and
    // other players on the board do not disturb them.
    std::vector<const PlayerLeaderboardEntry*> ours;
    for (const auto& entry : top->leaderboard) {
        if (std::find(ids.begin(), ids.end(), entry.playerId) != ids.end())
            ours.push_back(&entry);
    }
    ASSERT_EQ(ours.size(), 3u);
    // With wins {3, 1, 2} the expected order is ids[0], ids[2], ids[1].
    EXPECT_EQ(ours[0]->playerId, ids[0]);
    EXPECT_EQ(ours[0]->statValue, 3);
    EXPECT_EQ(ours[1]->playerId, ids[2]);
    EXPECT_EQ(ours[2]->playerId, ids[1]);
    EXPECT_LT(ours[0]->position, ours[1]->position);
    EXPECT_LT(ours[1]->position, ours[2]->position);

    auto around = Await<LeaderboardResult>([&](auto callback) {
        clients[1]->GetLeaderboardAroundPlayer("0_win_season", 1, std::move(callback));
    });
    ASSERT_TRUE(around.ok()) << around.error().report;
    // A limit of 1 leaves room for the asked player alone, so the entry must be ids[1] with its
    // single win.
    ASSERT_EQ(around->leaderboard.size(), 1u);
    EXPECT_EQ(around->leaderboard[0].playerId, ids[1]);
    EXPECT_EQ(around->leaderboard[0].statValue, 1);
    EXPECT_EQ(around->leaderboard[0].position, ours[2]->position);
    EXPECT_EQ(around->version, top->version);
}

TEST_F(BackendClientLeaderboardTest, PlayerWithoutValueAndNonSeasonalStatistic) {
    NewPlayer(*client_);
    auto around = Await<LeaderboardResult>([&](auto callback) {
        client_->GetLeaderboardAroundPlayer("1_win_season", 1, std::move(callback));
    });
    ASSERT_TRUE(around.ok()) << around.error().report;
    // Having no value is a successful answer with no entries, not an error.
    EXPECT_TRUE(around->leaderboard.empty());

    auto kills = Await<LeaderboardResult>([&](auto callback) {
        client_->GetLeaderboard({"kill", 0, 10, std::nullopt}, std::move(callback));
    });
    ASSERT_TRUE(kills.ok()) << kills.error().report;
    EXPECT_FALSE(kills->nextReset);
}

}  // namespace
}  // namespace backend::testing
