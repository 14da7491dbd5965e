/*
 * Rates one player over a rating period by the Glicko-2 method. CalculateRanking runs the steps in
 * a fixed order: variance from the games, volatility from the variance, deviation widened by that
 * volatility and narrowed again by the games, and last the rating, which needs the new deviation.
 * The helpers return their results and change nothing; CalculateRanking alone writes to the
 * competitor.
 */
#include "game/progression/GlickoCalculator.h"

#include <cmath>

namespace zephurra::Glicko2 {

namespace {

// Result minus expected score, weighted by g so that games against opponents with uncertain
// ratings count less. The volatility and the rating step both build on it.
double Sum(const GlickoPlayer& competitor, const std::vector<GlickoOpponent>& opponents) {
    const double mu = competitor.GlickoRating();
    double sum = 0.0;
    for (const auto& opponent : opponents)
        sum += opponent.GPhi() * (opponent.Result - GlickoCalculator::Edeltaphi(mu, opponent));
    return sum;
}

}  // namespace

// All five values are computed before the first write, because the helpers read the competitor's
// old rating and deviation. Example: a default player (1500, 350, 0.06) who beats another default
// player has g = 0.669, E = 0.5 and v = 8.94, and ends near rating 1662 and deviation 290.
GlickoPlayer& GlickoCalculator::CalculateRanking(GlickoPlayer& competitor,
                                                 const std::vector<GlickoOpponent>& opponents) {
    const double variance = ComputeVariance(competitor, opponents);
    const double newVolatility = CalculateNewVolatility(competitor, opponents, variance);
    const double preDeviation =
        CalculatePreRatingDeviation(competitor.GlickoRatingDeviation(), newVolatility);
    const double newDeviation = CalculateNewRatingDeviation(preDeviation, variance);
    const double newRating = CalculateNewRating(competitor, opponents, newDeviation);

    competitor.RatingDeviation = ConvertRatingDeviationToOriginal(newDeviation);
    // Without games the variance is infinite, so newDeviation equals preDeviation; rating and
    // volatility keep their exact stored values.
    if (opponents.empty())
        return competitor;
    competitor.Rating = ConvertRatingToOriginal(newRating);
    competitor.Volatility = newVolatility;
    return competitor;
}

double GlickoCalculator::ComputeVariance(const GlickoPlayer& competitor,
                                         const std::vector<GlickoOpponent>& opponents) {
    const double mu = competitor.GlickoRating();
    double sum = 0.0;
    for (const auto& opponent : opponents) {
        const double g = opponent.GPhi();
        const double e = Edeltaphi(mu, opponent);
        sum += g * g * e * (1.0 - e);
    }
    return 1.0 / sum;
}

double GlickoCalculator::RatingImprovement(const GlickoPlayer& competitor,
                                           const std::vector<GlickoOpponent>& opponents,
                                           double variance) {
    return variance * Sum(competitor, opponents);
}

double GlickoCalculator::CalculateNewVolatility(const GlickoPlayer& competitor,
                                                const std::vector<GlickoOpponent>& opponents,
                                                double variance) {
    const double sigma = competitor.Volatility;
    // A period without games leaves Delta undefined (infinite variance times nothing); the
    // volatility stays as it was.
    if (opponents.empty())
        return sigma;

    const double phi = competitor.GlickoRatingDeviation();
    const double delta = RatingImprovement(competitor, opponents, variance);
    const double tau = VolatilityChange;
    const auto f = [&](double x) { return VolatilityFunction(x, delta, phi, variance, sigma); };

    const double a = VolatilityTransform(sigma);
    double A = a;
    double B;
    // A and B must enclose the root, so f needs opposite signs there. In this branch the first
    // term of f is zero at B, and the test keeps the logarithm's argument positive.
    if (delta * delta > phi * phi + variance) {
        B = std::log(delta * delta - phi * phi - variance);
    } else {
        double k = 1.0;
        // f(a) is negative here, so B steps down by tau until f no longer is. For the default
        // players above, delta squared (8.94) is below phi squared plus v (13.0), and the first
        // step, a - 0.5, already gives f near 2.
        while (f(a - k * tau) < 0.0)
            k += 1.0;
        B = a - k * tau;
    }

    double fA = f(A);
    double fB = f(B);
    while (std::fabs(B - A) > ConvergenceTolerance) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        // Opposite signs put the root between C and B, so B becomes the other end. Otherwise A
        // stays and its value is halved, which draws the next secant point towards A.
        if (fC * fB < 0.0) {
            A = B;
            fA = fB;
        } else {
            fA = fA / 2.0;
        }
        B = C;
        fB = fC;
    }
    // The iteration works on ln(sigma^2), so half of x is the exponent that gives sigma.
    return std::exp(A / 2.0);
}

double GlickoCalculator::VolatilityFunction(double x, double rankingChange, double rankDeviation,
                                            double variance, double volatility) {
    const double ex = std::exp(x);
    const double phi2 = rankDeviation * rankDeviation;
    const double denominator = phi2 + variance + ex;
    const double tau = VolatilityChange;
    // This term pulls x back towards the old volatility; a smaller tau pulls harder.
    return ex * (rankingChange * rankingChange - phi2 - variance - ex) /
               (2.0 * denominator * denominator) -
           (x - VolatilityTransform(volatility)) / (tau * tau);
}

double GlickoCalculator::VolatilityTransform(double volatility) {
    return std::log(volatility * volatility);
}

double GlickoCalculator::Edeltaphi(double playerRating, const GlickoOpponent& opponent) {
    return 1.0 / (1.0 + std::exp(-opponent.GPhi() * (playerRating - opponent.GlickoRating())));
}

double GlickoCalculator::CalculatePreRatingDeviation(double ratingDeviation,
                                                     double updatedVolatility) {
    return std::sqrt(ratingDeviation * ratingDeviation + updatedVolatility * updatedVolatility);
}

double GlickoCalculator::CalculateNewRatingDeviation(double preratingDeviation, double variance) {
    return 1.0 / std::sqrt(1.0 / (preratingDeviation * preratingDeviation) + 1.0 / variance);
}

double GlickoCalculator::CalculateNewRating(const GlickoPlayer& competitor,
                                            const std::vector<GlickoOpponent>& opponents,
                                            double newRatingDeviation) {
    return competitor.GlickoRating() +
           newRatingDeviation * newRatingDeviation * Sum(competitor, opponents);
}

double GlickoCalculator::ConvertRatingToOriginal(double glickoRating) {
    return glickoConversion * glickoRating + 1500.0;
}

double GlickoCalculator::ConvertRatingDeviationToOriginal(double glickoRatingDeviation) {
    // A deviation is a width, so the 1500 centre is not added back.
    return glickoConversion * glickoRatingDeviation;
}

}  // namespace zephurra::Glicko2
