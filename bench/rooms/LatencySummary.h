#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace rooms::bench {

// Order statistics of a set of durations, reported in milliseconds.
struct LatencySummary {
    std::size_t samples = 0;
    double p50 = 0;
    double p99 = 0;
    double p999 = 0;
    double max = 0;
    double mean = 0;

    // Sorts the samples (microseconds) in place.
    static LatencySummary FromMicros(std::vector<std::uint32_t>& us);
    nlohmann::ordered_json ToJson() const;
};

}  // namespace rooms::bench
