#pragma once
// Repeat: runs its one child again and again, a fresh run each frame at most (so a child that
// finishes at once runs once a frame). count > 0 stops after that many runs, with success;
// count 0 repeats for ever (the repeat itself never finishes). untilFailure stops it with
// failure the first time the child fails.

#include "engine/bt/ParentTask.h"

namespace engine::bt {

class Repeat : public ParentTask {
  public:
    int count = 0;
    bool untilFailure = false;

    int minChildren() const override { return 1; }
    int maxChildren() const override { return 1; }
    void OnStart() override { runs_ = 0; }
    TaskStatus OnUpdate() override;

  private:
    int runs_ = 0;
};

}  // namespace engine::bt
