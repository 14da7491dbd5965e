// The texts the game hands the room service: the lobby, the random-join filter, the stage of a
// new room and the number form of the published rating.
#include <gtest/gtest.h>

#include "game/match/NetworkManager.h"

namespace zephurra {
namespace {

TEST(MatchmakingText, FilterKeepsTheWindowAroundTheCutRatingAndAboveZero) {
    struct Case {
        GameMode mode;
        double rating;
        int range;
        const char* filter;
    };
    // The rating is cut, not rounded, before the range is applied: 1523.7 becomes 1523, giving
    // 1473 up to but not including 1573, and 1499.99 becomes 1499. A lower bound below zero is
    // raised to zero, as 30 - 50 = -20 shows, while the upper bound stays 80.
    const Case cases[] = {
        {GameMode::FOOD_BRAWL, 1523.7, 50, "C0 = 1 AND C1 = 0 AND C2 >= 1473 AND C2 < 1573"},
        {GameMode::TEAM_MATCH, 30.0, 50, "C0 = 0 AND C1 = 0 AND C2 >= 0 AND C2 < 80"},
        {GameMode::TEAM_MATCH, 1499.99, 1000, "C0 = 0 AND C1 = 0 AND C2 >= 499 AND C2 < 2499"},
        {GameMode::FOOD_BRAWL, 1050.0, 1000, "C0 = 1 AND C1 = 0 AND C2 >= 50 AND C2 < 2050"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkManager::MatchmakingFilter(c.mode, c.rating, c.range), c.filter)
            << c.rating << " +-" << c.range;
    }
    EXPECT_EQ(NetworkManager::LobbyName(), "Lobby1.01");
}

TEST(MatchmakingText, StageCyclesEveryFiveMinutesOfTheHour) {
    // Five-minute blocks take the stages 1, 2, 3 in turn. Minute 24 lies in block 24 / 5 = 4, and
    // 4 % 3 + 1 = 2; minute 59 lies in block 11, which gives 3.
    const std::pair<int, int> cases[] = {{0, 1},  {4, 1},  {5, 2},  {9, 2},  {10, 3}, {14, 3},
                                         {15, 1}, {17, 1}, {24, 2}, {44, 3}, {59, 3}};
    for (const auto& [minute, stage] : cases)
        EXPECT_EQ(NetworkManager::StageIdForMinute(minute), stage) << "minute " << minute;
}

TEST(MatchmakingText, RatingsAreGeneralDecimalTextOfFifteenDigits) {
    // Trailing zeros and a bare decimal point are dropped, and very small or very large values
    // switch to an exponent of at least two digits.
    const std::pair<double, const char*> cases[] = {
        {1523.7, "1523.7"},
        {1500.0, "1500"},
        {350.0, "350"},
        {0.1 + 0.2, "0.3"},  // 15 digits hide the binary remainder
        {2.0 / 3.0, "0.666666666666667"},
        {-12.5, "-12.5"},
        {0.00001, "1E-05"},
        {123456789012345678.0, "1.23456789012346E+17"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NetworkManager::DoubleText(value), text);
}

}  // namespace
}  // namespace zephurra
