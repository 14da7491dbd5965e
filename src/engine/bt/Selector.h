#pragma once
// Selector: tries its children in order, each until it is done; succeeds as soon as one
// succeeds (the rest are not run) and fails when all have failed. A running child is resumed
// next frame; a child that fails at once lets the next one run in the same frame. No
// children: failure.

#include <cstddef>

#include "engine/bt/ParentTask.h"

namespace engine::bt {

class Selector : public ParentTask {
  public:
    void OnStart() override { current_ = 0; }
    TaskStatus OnUpdate() override;

  private:
    std::size_t current_ = 0;
};

}  // namespace engine::bt
