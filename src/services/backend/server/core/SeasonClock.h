#pragma once
// Which period a seasonal statistic is in. Periods are counted from a fixed anchor, so every
// server node agrees without a reset job, and earlier periods stay readable as older versions.

#include <cstdint>
#include <string>

namespace backend {

class SeasonClock {
  public:
    SeasonClock(std::int64_t anchor, std::int64_t period) : anchor_(anchor), period_(period) {}

    static bool IsSeasonal(const std::string& statisticName);
    // The version a statistic's current value lives in: 0 for ordinary statistics.
    std::uint32_t VersionOf(const std::string& statisticName, std::int64_t now) const;
    std::uint32_t CurrentSeason(std::int64_t now) const;
    std::int64_t NextReset(std::int64_t now) const;

  private:
    std::int64_t anchor_;
    std::int64_t period_;
};

}  // namespace backend
