#pragma once
// A clock that moves only when told to. Engine::Step advances it by the frame's dt; a paced
// Run on it jumps straight to each frame's deadline, so paced loops run at full speed in tests.

#include "engine/core/Clock.h"

namespace engine {

class ManualClock final : public Clock {
  public:
    Duration Now() const override { return now_; }
    void SleepUntil(Duration deadline) override;

    // Negative steps are ignored: the clock never runs backwards.
    void Advance(Duration step);
    // Seconds are rounded to the nearest nanosecond, so 0.02f steps add up to exact 0.02 s.
    void AdvanceSeconds(double seconds);

  private:
    Duration now_{0};
};

}  // namespace engine
