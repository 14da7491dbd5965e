#pragma once
// ChaseTank: follows the enemy the driver aims at, to a spot beside it, while it is nearer than
// chaseDistance and for 8 to 12 seconds. Too close (under 2 units) it stops and fails; an enemy
// that stays hidden for 2 seconds past its last sighting is given up, with success.

#include "game/bots/BotTask.h"

namespace zephurra {

class ChaseTank : public BotTask {
  public:
    float chaseDistance = 6.0f;
    float targetTime = 0.0f;

    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace zephurra
