#pragma once
// Sequence: runs its children in order, each until it is done; fails as soon as one fails (the
// rest are not run) and succeeds when all have succeeded. A running child is resumed next
// frame; children that finish at once let the next one run in the same frame. No children:
// success.

#include <cstddef>

#include "engine/bt/ParentTask.h"

namespace engine::bt {

class Sequence : public ParentTask {
  public:
    void OnStart() override { current_ = 0; }
    TaskStatus OnUpdate() override;

  private:
    std::size_t current_ = 0;
};

}  // namespace engine::bt
