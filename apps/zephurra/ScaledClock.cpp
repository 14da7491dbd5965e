/*
 * Scales the real time elapsed since construction; a scale of zero or below becomes 1, which keeps
 * the division in SleepUntil valid.
 */
#include "ScaledClock.h"

#include <thread>

namespace zephurra::app {

ScaledClock::ScaledClock(double scale)
    : start_(std::chrono::steady_clock::now()), scale_(scale > 0 ? scale : 1.0) {}

engine::Clock::Duration ScaledClock::Now() const {
    const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start_);
    return Duration(static_cast<Duration::rep>(static_cast<double>(real.count()) * scale_));
}

void ScaledClock::SleepUntil(Duration deadline) {
    // The inverse of Now: at scale 4, a deadline of 8 s falls 2 s after start_.
    const std::chrono::nanoseconds real(
        static_cast<std::chrono::nanoseconds::rep>(static_cast<double>(deadline.count()) / scale_));
    std::this_thread::sleep_until(start_ + real);
}

}  // namespace zephurra::app
