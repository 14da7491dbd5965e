#pragma once
// AutopilotDriver: the autopilot's plan driving a tank that this client owns and no person
// plays, the way the bot driver does: it moves the tank object itself at the base speed,
// keeps it on the ground, shows the body through the delay queue, and shoots through the
// tank's own target search, line-of-fire test and sendFire. Headless matches and the combat
// bench put it on the bots of the master.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/tank/AutopilotPlan.h"

namespace zephurra {

class Tank;

class AutopilotDriver : public engine::Component {
  public:
    explicit AutopilotDriver(std::uint32_t seed, AutopilotSettings settings = {})
        : plan_(seed, settings) {}

    const AutopilotPlan& plan() const { return plan_; }

    void Awake() override;
    void Update() override;

  private:
    // Moves the tank object one frame along a ground direction, unless something blocks it.
    void Drive(Tank& tank, engine::Vector3 move);
    void ShowBody(Tank& tank);

    AutopilotPlan plan_;
    engine::Ref<Tank> tank_;
    int obstacleMask_ = 0;
    int groundMask_ = 0;
};

}  // namespace zephurra
