/*
 * Checks how a finished match becomes a result, daily counters, a list of Glicko-2 opponents, a
 * statistics line and a currency reward, with no backend involved. The code under test keeps its
 * state in static managers, so the fixture attaches a fresh in-memory store and clears that state
 * around the tests. A test seeds the counters, player records or balances, calls MatchSettlement
 * and compares the returned value or the stored counters. The current date comes from the
 * fixture's own clock, which decides whether stored counters still belong to today.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "game/match/MatchPlayerData.h"
#include "game/progression/DataManager.h"
#include "game/progression/GlickoCalculator.h"
#include "game/progression/MatchSettlement.h"
#include "game/storage/LocalDataManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra {
namespace {

// Noon of that day in 2024, local time.
DateTime Noon(int month, int day) {
    // Twelve hours from midnight on either side, so Noon(6, 15) has the day name "0615".
    return CivilTime{2024, month, day, 12, 0, 0}.ToLocal();
}

class MatchSettlementTest : public testing::Test {
  protected:
    void SetUp() override {
        // A new empty store for each test, so counters written by one test cannot carry over into
        // the next.
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        DataManager::ResetForTests();
        MatchPlayerData::ClearAll();
        // The lambda reads the member at call time, so a test may assign now later and the
        // settlement sees the new date.
        MatchSettlement::nowSource = [this] { return now; };
    }
    void TearDown() override {
        // The lambda holds this fixture's address, and gtest destroys the fixture after the test,
        // so the static hook must be cleared here.
        MatchSettlement::nowSource = nullptr;
        MatchPlayerData::ClearAll();
        DataManager::ResetForTests();
    }

    // Yesterday's counters, so a same-day result builds on them.
    void Counters(const std::string& day, int wins, int losses, int winStreak, int loseStreak) {
        // The day is "MMdd" text. With "0615" it matches the fixture's clock and the next result
        // adds to these counts; with "0614" the counts are stale and start again.
        LocalDataManager::today(day);
        LocalDataManager::todayWin(wins);
        LocalDataManager::todayLose(losses);
        LocalDataManager::winningStreak(winStreak);
        LocalDataManager::losingStreak(loseStreak);
    }
    static void ExpectCounters(int wins, int losses, int winStreak, int loseStreak) {
        EXPECT_EQ(LocalDataManager::todayWin(), wins);
        EXPECT_EQ(LocalDataManager::todayLose(), losses);
        EXPECT_EQ(LocalDataManager::winningStreak(), winStreak);
        EXPECT_EQ(LocalDataManager::losingStreak(), loseStreak);
    }

    // The date the settlement sees, 15 June, unless a test changes it.
    DateTime now = Noon(6, 15);
};

TEST_F(MatchSettlementTest, ResultFromTheScoresAndThePlayersTeam) {
    struct Case {
        int s0, s1, team;
        MatchResult result;
        double r;
    };
    // Scores are given by team, so the player's team picks the side: 2:5 is a win for team 1 and a
    // loss for team 0. Equal scores are a draw for both teams.
    for (const Case& c : {Case{3, 3, 0, MatchResult::Draw, 0.5},
                          {3, 3, 1, MatchResult::Draw, 0.5},
                          Case{2, 5, 1, MatchResult::Win, 1.0},
                          {2, 5, 0, MatchResult::Lose, 0.0},
                          Case{5, 2, 0, MatchResult::Win, 1.0},
                          {1, 0, 1, MatchResult::Lose, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.s0 << ":" << c.s1 << " team " << c.team);
        const MatchResult result = MatchSettlement::Decide(c.s0, c.s1, c.team);
        EXPECT_EQ(result, c.result);
        // Exact comparison is fine here, because 0, 0.5 and 1 have exact binary forms.
        EXPECT_EQ(MatchSettlement::Score(result), c.r);
    }
    // The text form drops a trailing ".0": a win is "1", not "1.0".
    EXPECT_EQ(MatchSettlement::ScoreText(MatchResult::Draw), "0.5");
    EXPECT_EQ(MatchSettlement::ScoreText(MatchResult::Win), "1");
    EXPECT_EQ(MatchSettlement::ScoreText(MatchResult::Lose), "0");
}

TEST_F(MatchSettlementTest, ADrawResetsBothStreaksAndLeavesTheDailyCounts) {
    Counters("0615", 4, 2, 3, 0);
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Draw, false), "0");
    ExpectCounters(4, 2, 0, 0);
    // The first draw ended a winning streak of 3; this sets up a losing streak of 2 to show that a
    // draw ends that one as well.
    LocalDataManager::losingStreak(2);
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Draw, false), "0");
    ExpectCounters(4, 2, 0, 0);
}

TEST_F(MatchSettlementTest, WinsAndLossesCountAndTheirResultIsSentOnlyFromPublicMatches) {
    // Starts on a losing streak of 2, so the first win must both begin a winning streak at 1 and
    // clear the losing one. The calls below build on each other, so their order matters.
    Counters("0615", 1, 1, 0, 2);
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Win, false), "1");
    ExpectCounters(2, 1, 1, 0);
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Lose, false), "-1");
    ExpectCounters(2, 2, 0, 1);
    // A friend match counts the same but sends "0", even after a public win.
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Win, true), "0");
    ExpectCounters(3, 2, 1, 0);
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Lose, true), "0");
    ExpectCounters(3, 3, 0, 1);
}

TEST_F(MatchSettlementTest, ANewDayStartsTheCountersAfresh) {
    // Five wins and a streak of 4 stored for the day before. The win on 15 June must give 1 win
    // and a streak of 1, not 6 and 5, so the reset comes before the counting.
    Counters("0614", 5, 3, 4, 0);
    now = Noon(6, 15);
    EXPECT_EQ(MatchSettlement::CountResult(MatchResult::Win, false), "1");
    EXPECT_EQ(LocalDataManager::today(), "0615");
    ExpectCounters(1, 0, 1, 0);
    // The same calendar day in another year is the same "MMdd".
    EXPECT_EQ(MatchSettlement::DayName(CivilTime{2031, 6, 15, 0, 0, 1}.ToLocal()), "0615");
    EXPECT_EQ(MatchSettlement::DayName(CivilTime{2024, 1, 2, 23, 59, 59}.ToLocal()), "0102");
}

TEST_F(MatchSettlementTest, OnlyTheHumansOfTheOtherTeamAreOpponents) {
    // Captures from here on, so it has to exist before Opponents writes its log lines.
    engine::LogCapture log;
    // Own team: the player, a human teammate and a bot; other team: two humans, three bots
    // (a leaver's replacement keeps its human actor number but is a bot).
    MatchPlayerData::AddPlayerData(1, "me", 0, 0, 0, 0, true, false, 0, 1, 1500, 350);
    MatchPlayerData::AddPlayerData(2, "mate", 0, 0, 0, 1, false, false, 0, 1, 1900, 50);
    MatchPlayerData::AddPlayerData(3, "rival", 0, 0, 1, 0, false, false, 0, 1, 1620, 80);
    MatchPlayerData::AddPlayerData(4, "other", 0, 0, 1, 1, false, false, 0, 1, 1380, 120);
    MatchPlayerData::AddPlayerData(5, "left Bot", 0, 0, 1, 2, false, true, 0, 1, 1500, 350);
    MatchPlayerData::AddPlayerData(-996, "bot", 0, 0, 1, 3, false, true, 0, 1, 1500, 350);
    MatchPlayerData::AddPlayerData(-995, "bot", 0, 0, 0, 2, false, true, 0, 1, 1500, 350);

    // The arguments are the player's team, the player's score for the match and whether it was a
    // friend match.
    const auto opponents = MatchSettlement::Opponents(0, 1.0, false);
    ASSERT_EQ(opponents.size(), 2u);
    EXPECT_EQ(opponents[0].Rating, 1620);
    EXPECT_EQ(opponents[0].RatingDeviation, 80);
    EXPECT_EQ(opponents[1].Rating, 1380);
    EXPECT_EQ(opponents[1].RatingDeviation, 120);
    for (const auto& opponent : opponents) {
        EXPECT_EQ(opponent.Result, 1.0);
        // The records were added with a rating and a deviation but no volatility, so the opponents
        // carry this fixed one.
        EXPECT_EQ(opponent.Volatility, 0.06);
    }
    // One log line per opponent, holding name, rating, deviation and score; the backend tests
    // count these lines too.
    EXPECT_EQ(log.Count("opponents "), 2u);
    EXPECT_TRUE(log.Contains("opponents rival 1620 80 1"));

    // From the other side the player is the one human opponent besides the teammate.
    EXPECT_EQ(MatchSettlement::Opponents(1, 0.5, false).size(), 2u);
    // A friend match yields no opponents, though the same two humans are on the other team.
    EXPECT_TRUE(MatchSettlement::Opponents(0, 1.0, true).empty());
}

TEST_F(MatchSettlementTest, AFriendMatchKeepsTheRatingAndWidensTheDeviation) {
    MatchPlayerData::AddPlayerData(1, "me", 0, 0, 0, 0, true, false, 0, 1, 1500, 350);
    MatchPlayerData::AddPlayerData(2, "friend", 0, 0, 1, 0, false, false, 0, 1, 1700, 60);
    Glicko2::GlickoPlayer player(1532.5, 350, 0.06);
    // With no opponents, Glicko-2 leaves rating and volatility alone and only lets the deviation
    // grow by the volatility.
    Glicko2::GlickoCalculator::CalculateRanking(player, MatchSettlement::Opponents(0, 1.0, true));
    EXPECT_EQ(player.Rating, 1532.5);
    EXPECT_EQ(player.Volatility, 0.06);
    // On the rating scale the volatility is 0.06 * 173.7178 = 10.423, and sqrt(350^2 + 10.423^2)
    // is about 350.155.
    EXPECT_NEAR(player.RatingDeviation, 350.155, 0.001);
}

TEST_F(MatchSettlementTest, StatisticsTextHasTheNineFieldsInOrder) {
    MatchPlayerData record(1, "me", 0, 0, 0, 0, true, false, 0, 1, 1500, 350);
    record.kill = 4;
    record.death = 2;
    record.assist = 3;
    record.food = 7;
    // The extra decimals show that the values are multiplied by 10000 and cut, not rounded:
    // 1623.45678 gives 16234567 (from 16234567.8), 201.99999 gives 2019999 and 0.0600012 gives
    // 600.
    const Glicko2::GlickoPlayer rating(1623.45678, 201.99999, 0.0600012);
    EXPECT_EQ(MatchSettlement::StatsText(GameMode::TEAM_MATCH, record, true, rating),
              "0,4,2,3,1,1,16234567,2019999,600");
    // In a food brawl the fourth field is the cans carried at the end.
    EXPECT_EQ(MatchSettlement::StatsText(GameMode::FOOD_BRAWL, record, false, rating),
              "1,4,2,7,0,1,16234567,2019999,600");
}

TEST_F(MatchSettlementTest, TheRewardIsTheNewBalanceLessWhatTheProfileHolds) {
    DataManager::SetUserVirtualCurrency({{"GO", 120}, {"CA", 30}});
    // The profile holds 120 and the new balance is 170, so 50 was paid.
    EXPECT_EQ(MatchSettlement::Reward("GO", 170), 50);
    EXPECT_EQ(MatchSettlement::Reward("CA", 45), 15);
    // A currency the profile does not hold counts from 0.
    EXPECT_EQ(MatchSettlement::Reward("FG", 20), 20);
}

}  // namespace
}  // namespace zephurra
