#pragma once
// MoveToFood: drives to the nearest can lying within 7 units, for at most 8 seconds; fails at
// once when there is none (always, outside a food brawl) or its route is refused.

#include "engine/core/Ref.h"
#include "game/bots/BotTask.h"

namespace zephurra {

class Food;

class MoveToFood : public BotTask {
  public:
    static constexpr float kReach = 7.0f;
    static constexpr float kDuration = 8.0f;

    // The chosen can, or none.
    engine::Ref<Food> target;
    float targetTime = 0.0f;

    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace zephurra
