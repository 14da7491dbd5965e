#pragma once
// Inverter: runs its one child and turns success into failure and failure into success;
// running stays running.

#include "engine/bt/ParentTask.h"

namespace engine::bt {

class Inverter : public ParentTask {
  public:
    int minChildren() const override { return 1; }
    int maxChildren() const override { return 1; }
    TaskStatus OnUpdate() override;
};

}  // namespace engine::bt
