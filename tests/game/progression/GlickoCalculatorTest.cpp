/*
 * Checks the Glicko-2 rating update for one player over a rating period. A period is a list of
 * opponents, each carrying its own rating figures and the player's result against it, and the
 * calculator writes the new rating, deviation and volatility back into the player it was given.
 * The cases compare whole updates and intermediate steps with known numbers, then cover a period
 * without games and how player objects are returned and copied.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/progression/GlickoCalculator.h"

namespace zephurra::Glicko2 {
namespace {

// Results are from the player's side, 1 for a win and 0 for a loss. One win over the weakest
// opponent and two losses bring the rating down by about 36 points, while three games of evidence
// shrink the deviation from 200 to about 152.
TEST(GlickoCalculator, GlickmansPublishedExample) {
    GlickoPlayer player(1500, 200, 0.06);
    const std::vector<GlickoOpponent> opponents = {
        GlickoOpponent(1400, 30, 1, 0.06),
        GlickoOpponent(1550, 100, 0, 0.06),
        GlickoOpponent(1700, 300, 0, 0.06),
    };
    GlickoCalculator::CalculateRanking(player, opponents);
    EXPECT_NEAR(player.Rating, 1464.05, 0.01);
    EXPECT_NEAR(player.RatingDeviation, 151.52, 0.01);
    EXPECT_NEAR(player.Volatility, 0.059996, 0.000001);
}

TEST(GlickoCalculator, PublishedExampleIntermediateValues) {
    const GlickoPlayer player(1500, 200, 0.06);
    const std::vector<GlickoOpponent> opponents = {
        GlickoOpponent(1400, 30, 1, 0.06),
        GlickoOpponent(1550, 100, 0, 0.06),
        GlickoOpponent(1700, 300, 0, 0.06),
    };
    // The paper works from rounded g and E values, so its v and Delta differ in the fourth
    // decimal from the exact ones.
    const double v = GlickoCalculator::ComputeVariance(player, opponents);
    EXPECT_NEAR(v, 1.7785, 0.001);
    // The variance is computed first because both the improvement and the new volatility take it
    // as input. The player is const here, so these steps cannot alter it and can be checked one by
    // one.
    EXPECT_NEAR(GlickoCalculator::RatingImprovement(player, opponents, v), -0.4834, 0.001);
    // The expected score lies above one half because this opponent is rated 100 points lower. The
    // weight below is for the opponent with a deviation of 300: the less certain a rating is, the
    // less a game against it counts.
    EXPECT_NEAR(GlickoCalculator::Edeltaphi(player.GlickoRating(), opponents[0]), 0.639, 0.001);
    EXPECT_NEAR(opponents[2].GPhi(), 0.7242, 0.0001);
    EXPECT_NEAR(GlickoCalculator::CalculateNewVolatility(player, opponents, v), 0.05999, 0.00001);
}

struct FiveGamesCase {
    const char* name;
    double result;
    double rating;
};

class GlickoFiveGames : public testing::TestWithParam<FiveGamesCase> {};

// Opponents equal to the player make the two outcomes mirror each other: five wins and five losses
// both move the rating 360.65 points from 1500. Deviation and volatility do not depend on the
// direction, so one expected value serves both parameters.
TEST_P(GlickoFiveGames, AgainstFiveEqualNewcomers) {
    GlickoPlayer player(1500, 350, 0.06);
    const std::vector<GlickoOpponent> opponents(5,
                                                GlickoOpponent(1500, 350, GetParam().result, 0.06));
    GlickoCalculator::CalculateRanking(player, opponents);
    EXPECT_NEAR(player.Rating, GetParam().rating, 0.01);
    EXPECT_NEAR(player.RatingDeviation, 193.53, 0.01);
    EXPECT_NEAR(player.Volatility, 0.0600012, 0.0000001);
}

INSTANTIATE_TEST_SUITE_P(GlickoCalculator, GlickoFiveGames,
                         testing::Values(FiveGamesCase{"Wins", 1, 1860.65},
                                         FiveGamesCase{"Losses", 0, 1139.35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlickoCalculator, PeriodWithoutGamesOnlyWidensTheDeviation) {
    GlickoPlayer player(1500, 350, 0.06);
    GlickoCalculator::CalculateRanking(player, {});
    // The constant 173.7178 converts between the rating scale and the internal one. A volatility
    // of 0.06 is about 10.42 rating points, and the root of 350² + 10.42² is about 350.155, so the
    // deviation grows past its starting 350.
    const double phi = 350 / 173.7178;
    EXPECT_DOUBLE_EQ(player.RatingDeviation, 173.7178 * std::sqrt(0.06 * 0.06 + phi * phi));
    EXPECT_NEAR(player.RatingDeviation, 350.155, 0.001);
    EXPECT_DOUBLE_EQ(player.Rating, 1500);
    EXPECT_DOUBLE_EQ(player.Volatility, 0.06);

    GlickoPlayer rated(1720, 80, 0.05);
    GlickoCalculator::CalculateRanking(rated, {});
    EXPECT_DOUBLE_EQ(rated.Rating, 1720);
    EXPECT_DOUBLE_EQ(rated.Volatility, 0.05);
    EXPECT_GT(rated.RatingDeviation, 80);
}

// The update works in place and returns a reference to its argument, so fields it does not
// compute, such as the name, survive. The last check covers the period without games, which must
// return the same object too.
TEST(GlickoCalculator, ReturnsTheCompetitorItself) {
    GlickoPlayer player;
    player.Name = "me";
    GlickoPlayer& returned =
        GlickoCalculator::CalculateRanking(player, {GlickoOpponent(GlickoPlayer(1600, 50), 0.5)});
    EXPECT_EQ(&returned, &player);
    EXPECT_EQ(returned.Name, "me");
    EXPECT_EQ(&GlickoCalculator::CalculateRanking(player, {}), &player);
}

TEST(GlickoCalculator, OpponentCopiesThePlayersValues) {
    GlickoPlayer source(1432, 61, 0.07);
    source.Name = "rival";
    // The opponent takes over the rating figures and also holds the player it was made from, which
    // keeps the name reachable after the game.
    const GlickoOpponent opponent(source, 1);
    EXPECT_DOUBLE_EQ(opponent.Rating, 1432);
    EXPECT_DOUBLE_EQ(opponent.RatingDeviation, 61);
    EXPECT_DOUBLE_EQ(opponent.Volatility, 0.07);
    EXPECT_DOUBLE_EQ(opponent.Result, 1);
    ASSERT_TRUE(opponent.Opponent.has_value());
    EXPECT_EQ(opponent.Opponent->Name, "rival");
}

}  // namespace
}  // namespace zephurra::Glicko2
