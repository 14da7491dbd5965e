/*
 * Turns raw microsecond latencies into percentiles, maximum and mean in milliseconds; rounding to
 * three decimals waits until the JSON is written.
 */
#include "LatencySummary.h"

#include <algorithm>
#include <cmath>

namespace rooms::bench {

namespace {

double Round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

// Nearest-rank percentile: the smallest sample at or above the share q of all samples.
double Rank(const std::vector<std::uint32_t>& sorted, double q) {
    const auto n = static_cast<double>(sorted.size());
    std::size_t rank = static_cast<std::size_t>(std::ceil(q * n));
    // With 10 samples, 0.99 gives ceil(9.9) = 10, the largest sample. The vector must not be
    // empty, since the clamp needs an upper bound of at least 1.
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1] / 1000.0;
}

}  // namespace

LatencySummary LatencySummary::FromMicros(std::vector<std::uint32_t>& us) {
    LatencySummary s;
    s.samples = us.size();
    // No samples leaves the figures at zero and keeps Rank and back() off an empty vector.
    if (us.empty()) {
        return s;
    }
    std::sort(us.begin(), us.end());
    s.p50 = Rank(us, 0.50);
    s.p99 = Rank(us, 0.99);
    s.p999 = Rank(us, 0.999);
    s.max = us.back() / 1000.0;
    double total = 0;
    for (std::uint32_t v : us) {
        total += v;
    }
    s.mean = total / static_cast<double>(us.size()) / 1000.0;
    return s;
}

nlohmann::ordered_json LatencySummary::ToJson() const {
    return {{"p50", Round3(p50)}, {"p99", Round3(p99)},   {"p99.9", Round3(p999)},
            {"max", Round3(max)}, {"mean", Round3(mean)}, {"samples", samples}};
}

}  // namespace rooms::bench
