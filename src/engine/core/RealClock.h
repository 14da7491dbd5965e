#pragma once
// The machine's steady clock, counted from the moment this object was made.

#include <chrono>

#include "engine/core/Clock.h"

namespace engine {

class RealClock final : public Clock {
  public:
    RealClock();

    Duration Now() const override;
    void SleepUntil(Duration deadline) override;

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
