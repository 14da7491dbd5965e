/*
 * Derives season numbers and reset times from the time the caller passes plus the anchor and
 * period, so no current season has to be stored.
 */
#include "services/backend/server/core/SeasonClock.h"

#include <algorithm>

namespace backend {

bool SeasonClock::IsSeasonal(const std::string& statisticName) {
    return statisticName.ends_with("_win_season");
}

std::uint32_t SeasonClock::CurrentSeason(std::int64_t now) const {
    if (period_ <= 0 || now < anchor_)
        return 1;
    // Seasons start at 1 so that version 0 always means "not seasonal".
    return static_cast<std::uint32_t>((now - anchor_) / period_ + 1);
}

std::uint32_t SeasonClock::VersionOf(const std::string& statisticName, std::int64_t now) const {
    return IsSeasonal(statisticName) ? CurrentSeason(now) : 0;
}

std::int64_t SeasonClock::NextReset(std::int64_t now) const {
    if (period_ <= 0)
        return 0;
    if (now < anchor_)
        return anchor_;
    // The result is strictly after now: with anchor 100 and period 10, now 120 is in season 3 and
    // resets at 130.
    return anchor_ + ((now - anchor_) / period_ + 1) * period_;
}

}  // namespace backend
