/*
 * Points each task reached from the root back at this tree on construction, wakes them on the
 * first tick, and passes later ticks and stops to the root.
 */
#include "engine/bt/Tree.h"

#include <functional>

namespace engine::bt {

Tree::Tree(std::unique_ptr<Task> root, VariableTable variables)
    : root_(std::move(root)), variables_(std::move(variables)) {
    std::function<void(Task&)> adopt = [this, &adopt](Task& task) {
        task.tree_ = this;
        task.VisitChildren(adopt);
    };
    adopt(*root_);
}

Tree::~Tree() = default;

TaskStatus Tree::Tick() {
    if (!awoken_) {
        // Set before the walk, so a Tick made from inside OnAwake does not start a second one.
        awoken_ = true;
        std::function<void(Task&)> awake = [&awake](Task& task) {
            task.OnAwake();
            task.VisitChildren(awake);
        };
        awake(*root_);
    }
    return root_->Run();
}

void Tree::Stop() {
    root_->Interrupt();
}

}  // namespace engine::bt
