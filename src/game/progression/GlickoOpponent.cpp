/*
 * Builds the record of one game, either from an existing player or from bare numbers.
 */
#include "game/progression/GlickoOpponent.h"

namespace zephurra::Glicko2 {

// The base part takes only the three rating values; the name survives in Opponent alone.
GlickoOpponent::GlickoOpponent(const GlickoPlayer& opponent, double result)
    : GlickoPlayer(opponent.Rating, opponent.RatingDeviation, opponent.Volatility),
      Result(result),
      Opponent(opponent) {}

GlickoOpponent::GlickoOpponent(double rating, double ratingDeviation, double result,
                               double volatility)
    : GlickoPlayer(rating, ratingDeviation, volatility), Result(result) {}

}  // namespace zephurra::Glicko2
