#pragma once
// The one source of time for the frame loop. Game code never reads a clock itself: it reads
// Time, which the engine fills from its clock once per frame. Tests inject a ManualClock so
// every frame's time is chosen by the test.

#include <chrono>

namespace engine {

class Clock {
  public:
    using Duration = std::chrono::nanoseconds;

    virtual ~Clock() = default;

    // Monotonic time since the clock was made.
    virtual Duration Now() const = 0;
    // Returns once Now() >= deadline: a real clock sleeps, a manual clock jumps there.
    virtual void SleepUntil(Duration deadline) = 0;
};

}  // namespace engine
