#pragma once
// One game of a rating period: an opponent's rating values and the rated player's score
// against it (1 win, 0.5 draw, 0 loss).

#include <optional>

#include "game/progression/GlickoPlayer.h"

namespace zephurra::Glicko2 {

class GlickoOpponent : public GlickoPlayer {
  public:
    GlickoOpponent(const GlickoPlayer& opponent, double result);
    GlickoOpponent(double rating, double ratingDeviation, double result, double volatility);

    double Result;
    // The player this opponent was made from, when it was; kept as a copy so the record never
    // outlives what it points at. The calculation does not read it.
    std::optional<GlickoPlayer> Opponent;
};

}  // namespace zephurra::Glicko2
