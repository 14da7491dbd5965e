#pragma once
// A page of a statistic's ranking, highest first.

#include <cstdint>
#include <optional>
#include <string>

namespace backend {

struct LeaderboardRequest {
    std::string statisticName;
    std::uint32_t startPosition = 0;
    // 1 to 100.
    std::uint32_t maxResultsCount = 100;
    // A past period of a weekly statistic; absent for the current one.
    std::optional<std::uint32_t> version;
};

}  // namespace backend
