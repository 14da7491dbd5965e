#pragma once
// MoveToRandom: roams to a random place of the field for 3 to 6 seconds. It fails when the
// route is done (or was refused) or the time is up, so the tree decides again; it never
// succeeds.

#include "game/bots/BotTask.h"

namespace zephurra {

class MoveToRandom : public BotTask {
  public:
    float targetTime = 0.0f;

    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace zephurra
