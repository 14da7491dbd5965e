#pragma once
// A steady clock that runs `scale` times faster than real time. The whole game (frame pacing,
// timers, delayed calls, the real-time reads) follows it, so a room whose clients all run at one
// scale plays the same match in a fraction of the time, frame by frame as at scale 1.

#include <chrono>

#include "engine/core/Clock.h"

namespace zephurra::app {

class ScaledClock final : public engine::Clock {
  public:
    explicit ScaledClock(double scale);

    Duration Now() const override;
    void SleepUntil(Duration deadline) override;

  private:
    std::chrono::steady_clock::time_point start_;
    double scale_;
};

}  // namespace zephurra::app
