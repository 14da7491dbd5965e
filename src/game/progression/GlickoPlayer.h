#pragma once
// A rated player on the Glicko-2 system: rating, deviation and volatility on the rating scale
// (centre 1500), with the derived values on the Glicko-2 scale.

#include <string>

namespace zephurra::Glicko2 {

class GlickoPlayer {
  public:
    GlickoPlayer(double rating = 1500.0, double ratingDeviation = 350.0, double volatility = 0.06);

    double glickoConversion = 173.7178;

    std::string Name;
    double Rating;
    double RatingDeviation;
    double Volatility;

    // mu
    double GlickoRating() const;
    // phi
    double GlickoRatingDeviation() const;
    // g(phi)
    double GPhi() const;
};

}  // namespace zephurra::Glicko2
