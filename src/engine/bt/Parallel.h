#pragma once
// Parallel: runs every child each frame until it is done, all in the same frame, in order.
// By default it fails as soon as one child fails and succeeds once all have succeeded;
// succeedOnOne makes one success enough, failOnAll makes it fail only once all have failed
// (the failure rule is looked at first). Children still running when it finishes are
// interrupted. When every child is done and neither rule holds, it fails. No children:
// success.

#include <vector>

#include "engine/bt/ParentTask.h"

namespace engine::bt {

class Parallel : public ParentTask {
  public:
    bool succeedOnOne = false;
    bool failOnAll = false;

    void OnStart() override;
    TaskStatus OnUpdate() override;

  private:
    std::vector<TaskStatus> results_;
};

}  // namespace engine::bt
