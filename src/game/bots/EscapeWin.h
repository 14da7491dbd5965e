#pragma once
// EscapeWin: keeps a lead. When the bot's side has almost won it backs away from the enemy it
// aims at, or back to its own side, for 5 to 8 seconds; otherwise it fails at once.

#include "game/bots/BotTask.h"
#include "game/bots/SharedTank.h"

namespace zephurra {

class EscapeWin : public BotTask {
  public:
    SharedTank myTank;
    bool isAlmostWin = false;
    float targetTime = 0.0f;

    void OnStart() override;
    engine::bt::TaskStatus OnUpdate() override;
};

}  // namespace zephurra
