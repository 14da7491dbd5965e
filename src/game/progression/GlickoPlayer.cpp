/*
 * Converts a player's stored rating values to the Glicko-2 scale on every call, so changed fields
 * take effect at once.
 */
#include "game/progression/GlickoPlayer.h"

#include <cmath>

#include "game/progression/GlickoCalculator.h"

namespace zephurra::Glicko2 {

GlickoPlayer::GlickoPlayer(double rating, double ratingDeviation, double volatility)
    : Rating(rating), RatingDeviation(ratingDeviation), Volatility(volatility) {}

double GlickoPlayer::GlickoRating() const {
    return (Rating - 1500.0) / glickoConversion;
}

double GlickoPlayer::GlickoRatingDeviation() const {
    return RatingDeviation / glickoConversion;
}

// Falls from 1 towards 0 as the deviation grows; the default 350 gives about 0.669.
double GlickoPlayer::GPhi() const {
    const double phi = GlickoRatingDeviation();
    return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / GlickoCalculator::PiSquared);
}

}  // namespace zephurra::Glicko2
