/*
 * Drives a task through start, update and end, with running_ limiting OnEnd to one call per
 * OnStart.
 */
#include "engine/bt/Task.h"

#include "engine/bt/Tree.h"
#include "engine/core/Transform.h"

namespace engine::bt {

GameObject* Task::gameObject() const {
    return tree_ != nullptr ? tree_->gameObject() : nullptr;
}

Transform* Task::transform() const {
    GameObject* object = gameObject();
    return object != nullptr ? object->transform() : nullptr;
}

TaskStatus Task::Run() {
    if (!running_) {
        running_ = true;
        OnStart();
    }
    const TaskStatus status = OnUpdate();
    // running_ is tested again because OnUpdate may have led to Interrupt, which has then called
    // OnEnd already.
    if (status != TaskStatus::Running && running_) {
        running_ = false;
        OnEnd();
    }
    return status;
}

void Task::Interrupt() {
    if (!running_)
        return;
    // Children go first, so OnEnd runs from the deepest task upwards.
    VisitChildren([](Task& child) { child.Interrupt(); });
    running_ = false;
    OnEnd();
}

}  // namespace engine::bt
