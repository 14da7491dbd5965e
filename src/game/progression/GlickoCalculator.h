#pragma once
// Glicko-2 rating periods. Values named rating/deviation without "original" are on the
// Glicko-2 scale (mu, phi); the competitor and opponents carry rating-scale values.

#include <vector>

#include "game/progression/GlickoOpponent.h"
#include "game/progression/GlickoPlayer.h"

namespace zephurra::Glicko2 {

class GlickoCalculator {
  public:
    GlickoCalculator() = delete;

    // tau
    static constexpr double VolatilityChange = 0.5;
    // epsilon of the volatility iteration
    static constexpr double ConvergenceTolerance = 0.000001;
    static constexpr double glickoConversion = 173.7178;
    static constexpr double PiSquared = 9.869604401089358;

    // Runs one rating period on competitor in place and returns that same object. With no
    // opponents only the deviation grows.
    static GlickoPlayer& CalculateRanking(GlickoPlayer& competitor,
                                          const std::vector<GlickoOpponent>& opponents);

    // v; positive infinity with no opponents.
    static double ComputeVariance(const GlickoPlayer& competitor,
                                  const std::vector<GlickoOpponent>& opponents);
    // Delta = v * sum g(phi_j)(s_j - E_j).
    static double RatingImprovement(const GlickoPlayer& competitor,
                                    const std::vector<GlickoOpponent>& opponents, double variance);
    // sigma' by the Illinois iteration.
    static double CalculateNewVolatility(const GlickoPlayer& competitor,
                                         const std::vector<GlickoOpponent>& opponents,
                                         double variance);
    // f(x)
    static double VolatilityFunction(double x, double rankingChange, double rankDeviation,
                                     double variance, double volatility);
    // ln(sigma^2)
    static double VolatilityTransform(double volatility);
    // E_j for a competitor at mu = playerRating.
    static double Edeltaphi(double playerRating, const GlickoOpponent& opponent);
    // phi*
    static double CalculatePreRatingDeviation(double ratingDeviation, double updatedVolatility);
    // phi'
    static double CalculateNewRatingDeviation(double preratingDeviation, double variance);
    // mu'
    static double CalculateNewRating(const GlickoPlayer& competitor,
                                     const std::vector<GlickoOpponent>& opponents,
                                     double newRatingDeviation);
    static double ConvertRatingToOriginal(double glickoRating);
    static double ConvertRatingDeviationToOriginal(double glickoRatingDeviation);
};

}  // namespace zephurra::Glicko2
