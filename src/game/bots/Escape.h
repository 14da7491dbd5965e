#pragma once
// Escape: runs from the enemy the driver aims at (to the point mirrored away from it, or
// beside it when that point is refused), or back to the own side when none is in sight. It
// succeeds when the route is done or after 5 to 8 seconds; it never fails.

#include "game/bots/BotTask.h"
#include "game/bots/SharedTank.h"

namespace zephurra {

class Escape : public BotTask {
  public:
    SharedTank myTank;
    float targetTime = 0.0f;

    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace zephurra
