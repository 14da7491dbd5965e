/*
 * Swaps its child's final result and passes Running through.
 */
#include "engine/bt/Inverter.h"

namespace engine::bt {

TaskStatus Inverter::OnUpdate() {
    // child(0) has no bounds check, so a childless node must return first.
    if (childCount() == 0)
        return TaskStatus::Failure;
    switch (child(0).Run()) {
        case TaskStatus::Success:
            return TaskStatus::Failure;
        case TaskStatus::Failure:
            return TaskStatus::Success;
        case TaskStatus::Running:
            break;
    }
    return TaskStatus::Running;
}

}  // namespace engine::bt
