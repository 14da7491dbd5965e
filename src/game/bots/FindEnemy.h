#pragma once
// FindEnemy (condition): the nearest tank of the other team that is not hidden, nearer than
// `distance`, stored in StoreResult. Dead tanks count (they stand on their spawn place).

#include "engine/bt/Task.h"
#include "game/bots/SharedTank.h"

namespace zephurra {

class FindEnemy : public engine::bt::Task {
  public:
    SharedTank myTank;
    SharedTank StoreResult;
    float distance = 10.0f;

    engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace zephurra
