/*
 * Measures time as an offset from start_, so a SleepUntil deadline must be on the same scale as
 * Now.
 */
#include "engine/core/RealClock.h"

#include <thread>

namespace engine {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

Clock::Duration RealClock::Now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

void RealClock::SleepUntil(Duration deadline) {
    std::this_thread::sleep_until(start_ + deadline);
}

}  // namespace engine
