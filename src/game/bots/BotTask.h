#pragma once
// BotTask: a leaf of the bots' behaviour tree that moves the bot through its driver. The driver
// sits on the tree's own object; it is looked up once, when the tree first runs (the tank adds
// it after the tree was built).

#include "engine/bt/Task.h"
#include "engine/core/Time.h"
#include "game/bots/AI.h"

namespace zephurra {

class BotTask : public engine::bt::Task {
  public:
    void OnAwake() override { ai_ = GetComponent<AI>(); }

  protected:
    // nullptr on an object without a driver; every task then fails.
    AI* ai() const { return ai_; }
    static float Now() { return engine::Time::realtimeSinceStartup(); }

  private:
    AI* ai_ = nullptr;
};

}  // namespace zephurra
