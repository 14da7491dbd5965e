#pragma once
// One player statistic as the backend keeps it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace backend {

struct StatisticValue {
    std::string name;
    std::int32_t value = 0;
    // Leaderboard period the value belongs to; it grows at every reset.
    std::uint32_t version = 0;

    bool operator==(const StatisticValue&) const = default;
};

void to_json(nlohmann::json& json, const StatisticValue& statistic);
void from_json(const nlohmann::json& json, StatisticValue& statistic);

}  // namespace backend
