#pragma once
// The arithmetic of settling a match for the local player: the result from the final scores,
// the day and streak counters, the human opponents the rating is played against, and the
// statistics text the backend records. The result view drives the flow (requests, dialogs,
// buttons) and calls these; nothing here talks to the backend or the screen.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/common/DateTime.h"
#include "game/match/GameMode.h"
#include "game/progression/GlickoOpponent.h"
#include "game/progression/GlickoPlayer.h"

namespace zephurra {

class MatchPlayerData;

enum class MatchResult { Win, Lose, Draw };

class MatchSettlement {
  public:
    MatchSettlement() = delete;

    // Volatility given to every opponent: the roster carries no volatility of its own.
    static constexpr double kOpponentVolatility = 0.06;

    // The local date; tests fix it.
    static inline std::function<DateTime()> nowSource;

    // Equal scores draw; otherwise the side with more wins.
    static MatchResult Decide(std::int32_t s0, std::int32_t s1, std::int32_t playerTeamID);
    // The Glicko-2 score: 1, 0.5 or 0.
    static double Score(MatchResult result);
    // "1", "0.5" or "0".
    static std::string ScoreText(MatchResult result);

    // "MMdd" of the device's local date.
    static std::string DayName(DateTime instant);

    // The daily and streak counters of the local settings, reset first when the day changed;
    // friend matches count too. Returns the result the experience request sends: "1" won and
    // "-1" lost a public match, "0" for a draw and any friend match.
    static std::string CountResult(MatchResult result, bool friendMatch);

    // One opponent per human of the other team, with the record's rating values and the
    // player's score r; none in a friend match. Teammates and bots never count.
    static std::vector<Glicko2::GlickoOpponent> Opponents(std::int32_t playerTeamID, double r,
                                                          bool friendMatch);

    // The nine fields the backend records: mode, kills, deaths, assists (cans carried in a
    // food brawl), win flag, 1, and rating, deviation and volatility times 10000 cut toward 0.
    static std::string StatsText(GameMode mode, const MatchPlayerData& record, bool win,
                                 const Glicko2::GlickoPlayer& rating);

    // What a level-up paid: the new balance less what the profile holds of that currency.
    static std::int64_t Reward(const std::string& currency, std::int32_t balance);

  private:
    static DateTime Now();
};

}  // namespace zephurra
