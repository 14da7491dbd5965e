/*
 * Checks how time is cut into seasons, first on the clock class alone with fixed times, then on a
 * server whose seasons last one second. The second test records a win, waits until its season has
 * passed, and expects an empty current board and the win on an earlier one.
 */
#include "backend/BackendProcess.h"

#include "services/backend/server/core/SeasonClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace backend::testing {
namespace {

TEST(BackendSeasonClockTest, WeeksStartOnMondayMidnightUtc) {
    const SeasonClock clock(345600, 7 * 24 * 3600);
    // 2026-12-21 00:00:00 UTC is a Monday.
    const std::int64_t monday = 1797811200;
    // A reset belongs to the new week: one second before it the next reset is this Monday, at the
    // very second it is already the Monday after.
    EXPECT_EQ(clock.NextReset(monday - 1), monday);
    EXPECT_EQ(clock.NextReset(monday), monday + 7 * 24 * 3600);
    EXPECT_EQ(clock.CurrentSeason(monday), clock.CurrentSeason(monday - 1) + 1);
    EXPECT_EQ(clock.VersionOf("0_win_season", monday), clock.CurrentSeason(monday));
    EXPECT_EQ(clock.VersionOf("rating", monday), 0u);
}

TEST(BackendSeasonResetTest, AResetStartsAnEmptyBoardAndKeepsThePreviousOne) {
    // With anchor 0 and a period of one second, the version for second t is t + 1.
    BackendProcess server({"--season-anchor", "0", "--season-period", "1"});
    ASSERT_TRUE(server.Running());
    Session session = server.Login("season-device");
    const auto before = BackendProcess::Now();
    auto stats = server.SignedScript(
        session, "UpdateStats", "1,0,0,0,1,1,15000000,3500000,600000," + std::to_string(before));
    ASSERT_FALSE(stats.contains("error")) << stats;
    const auto recordedIn = stats["statistics"]["1_win_season"];
    ASSERT_EQ(recordedIn, 1);
    // Waits until the write's season is surely over, but gives up after 100 rounds of 50 ms.
    for (int i = 0; i < 100 && BackendProcess::Now() <= before + 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto current = server.Get("/v1/leaderboards/1_win_season", session.ticket);
    EXPECT_TRUE(current.body["leaderboard"].empty()) << current.body.dump();
    // The write landed in the version of its own second (before or before + 1).
    int found = 0;
    for (const auto version : {before + 1, before + 2}) {
        auto past = server.Get("/v1/leaderboards/1_win_season?version=" + std::to_string(version),
                               session.ticket);
        found += static_cast<int>(past.body["leaderboard"].size());
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace backend::testing
