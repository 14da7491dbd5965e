/*
 * Walks the children from current_, which stays on a running child so the next tick resumes there.
 */
#include "engine/bt/Selector.h"

namespace engine::bt {

TaskStatus Selector::OnUpdate() {
    for (; current_ < childCount(); ++current_) {
        const TaskStatus status = child(current_).Run();
        if (status != TaskStatus::Failure)
            return status;
    }
    return TaskStatus::Failure;
}

}  // namespace engine::bt
