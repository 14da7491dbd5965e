/*
 * Turns the final scores into a result and derives everything else from it: the rating score, the
 * counters, the opponent list and the text sent to the backend. The functions hold no state
 * between calls; the counters live in LocalDataManager and the balance in DataManager. CountResult
 * changes those counters on every call, so it belongs once to each match. Reward compares against
 * the stored balance, so it has to run before the profile takes the new one.
 */
#include "game/progression/MatchSettlement.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/match/MatchPlayerData.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"

namespace zephurra {
namespace {

// A rating value as the backend stores it: four decimals, cut toward zero. A value that is not
// a number (only reachable from a deviation of 0) goes out as 0 rather than as undefined bits.
std::int64_t FixedPoint(double value) {
    // 0.06789 becomes 678.9 and goes out as 678; -0.00019 becomes -1.9 and goes out as -1. The
    // check below is made on the scaled value, so an infinity also goes out as 0.
    const double scaled = std::trunc(value * 10000.0);
    return std::isfinite(scaled) ? static_cast<std::int64_t>(scaled) : 0;
}

}  // namespace

// An empty nowSource falls back to the system clock; a set one is asked again on every call.
DateTime MatchSettlement::Now() {
    return nowSource ? nowSource() : std::chrono::system_clock::now();
}

MatchResult MatchSettlement::Decide(std::int32_t s0, std::int32_t s1, std::int32_t playerTeamID) {
    if (s0 == s1)
        return MatchResult::Draw;
    // s0 belongs to team 0 and s1 to team 1. Scores 3 and 5 make team 1 the winner, so
    // playerTeamID 1 wins and 0 loses.
    const std::int32_t winningTeam = s1 > s0 ? 1 : 0;
    return playerTeamID == winningTeam ? MatchResult::Win : MatchResult::Lose;
}

double MatchSettlement::Score(MatchResult result) {
    switch (result) {
        case MatchResult::Win:
            return 1.0;
        case MatchResult::Draw:
            return 0.5;
        case MatchResult::Lose:
            break;
    }
    return 0.0;
}

std::string MatchSettlement::ScoreText(MatchResult result) {
    switch (result) {
        case MatchResult::Win:
            return "1";
        case MatchResult::Draw:
            return "0.5";
        case MatchResult::Lose:
            break;
    }
    return "0";
}

std::string MatchSettlement::DayName(DateTime instant) {
    const CivilTime local = CivilTime::Local(instant);
    // Both parts are padded to two digits, so 5 March gives "0305".
    return fmt::format("{:02}{:02}", local.month, local.day);
}

std::string MatchSettlement::CountResult(MatchResult result, bool friendMatch) {
    const std::string day = DayName(Now());
    // The reset has to come before the switch, because the increments below read the stored
    // counters back. After a day change a win therefore leaves a streak of 1, not yesterday's
    // streak plus 1.
    if (LocalDataManager::today() != day) {
        LocalDataManager::today(day);
        LocalDataManager::winningStreak(0);
        LocalDataManager::losingStreak(0);
        LocalDataManager::todayWin(0);
        LocalDataManager::todayLose(0);
    }
    switch (result) {
        case MatchResult::Win:
            LocalDataManager::winningStreak(LocalDataManager::winningStreak() + 1);
            LocalDataManager::losingStreak(0);
            LocalDataManager::todayWin(LocalDataManager::todayWin() + 1);
            // By now the counters have moved; friendMatch alters only the returned text.
            return friendMatch ? "0" : "1";
        case MatchResult::Lose:
            LocalDataManager::winningStreak(0);
            LocalDataManager::losingStreak(LocalDataManager::losingStreak() + 1);
            LocalDataManager::todayLose(LocalDataManager::todayLose() + 1);
            return friendMatch ? "0" : "-1";
        case MatchResult::Draw:
            break;
    }
    // A draw ends both streaks but leaves the day's wins and losses as they were.
    LocalDataManager::winningStreak(0);
    LocalDataManager::losingStreak(0);
    return "0";
}

std::vector<Glicko2::GlickoOpponent> MatchSettlement::Opponents(std::int32_t playerTeamID, double r,
                                                                bool friendMatch) {
    std::vector<Glicko2::GlickoOpponent> opponents;
    if (friendMatch)
        return opponents;
    for (const auto& record : MatchPlayerData::matchPlayersList) {
        if (record->teamID == playerTeamID || record->isAI)
            continue;
        // Every entry gets the same r, since the match has one result for the player against the
        // whole other team.
        opponents.emplace_back(record->rating, record->ratingDeviation, r, kOpponentVolatility);
        engine::Log::Infof("opponents {} {} {} {}", record->nickName, record->rating,
                           record->ratingDeviation, r);
    }
    return opponents;
}

std::string MatchSettlement::StatsText(GameMode mode, const MatchPlayerData& record, bool win,
                                       const Glicko2::GlickoPlayer& rating) {
    const std::int32_t fourth = mode == GameMode::FOOD_BRAWL ? record.food : record.assist;
    // A win with 5 kills, 2 deaths, 3 assists, rating 1500, deviation 200 and volatility 0.0625
    // gives the mode number followed by "5,2,3,1,1,15000000,2000000,625".
    return fmt::format("{},{},{},{},{},1,{},{},{}", static_cast<std::int32_t>(mode), record.kill,
                       record.death, fourth, win ? 1 : 0, FixedPoint(rating.Rating),
                       FixedPoint(rating.RatingDeviation), FixedPoint(rating.Volatility));
}

std::int64_t MatchSettlement::Reward(const std::string& currency, std::int32_t balance) {
    // Both sides are widened first so the subtraction cannot overflow 32 bits. A new balance of
    // 1200 against 1000 held gives 200.
    return std::int64_t{balance} - std::int64_t{DataManager::GetVC(currency)};
}

}  // namespace zephurra
