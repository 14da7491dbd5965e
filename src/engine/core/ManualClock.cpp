/*
 * Keeps time as a stored value that only moves forward.
 */
#include "engine/core/ManualClock.h"

#include <cmath>

namespace engine {

void ManualClock::SleepUntil(Duration deadline) {
    if (deadline > now_)
        now_ = deadline;
}

void ManualClock::Advance(Duration step) {
    if (step > Duration::zero())
        now_ += step;
}

void ManualClock::AdvanceSeconds(double seconds) {
    // 0.02f widens to about 0.01999999955, which rounds to 20000000 ns.
    if (seconds > 0.0)
        now_ += Duration(std::llround(seconds * 1e9));
}

}  // namespace engine
