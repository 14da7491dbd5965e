#pragma once
// Shell1: the lobbed shell. It leaves at the barrel's elevation with the speed that puts its
// ballistic arc on the target point, under a strong gravity, and lives at most 3 s. When no
// arc at that angle reaches the target it is dropped with the warning "!!" (no flight, no
// effect, no damage).

#include "engine/core/Vector3.h"
#include "game/tank/Shell.h"

namespace zephurra {

class Shell1 : public Shell {
  public:
    static constexpr float kGravity = -49.0f;
    static constexpr float kLifetime = 3.0f;

    void init(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& wp) override;
    void Update() override;

    // The launch angle in degrees (never negative) and velocity init found.
    float launchAngle() const { return launchAngle_; }
    engine::Vector3 launchVelocity() const { return launchVelocity_; }

  private:
    float launchAngle_ = 0.0f;
    engine::Vector3 launchVelocity_;
    float flightTime_ = 0.0f;
};

}  // namespace zephurra
