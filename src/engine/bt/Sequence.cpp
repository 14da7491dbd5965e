/*
 * Moves current_ past each success, so children that have succeeded are not run again on the next
 * tick.
 */
#include "engine/bt/Sequence.h"

namespace engine::bt {

TaskStatus Sequence::OnUpdate() {
    for (; current_ < childCount(); ++current_) {
        const TaskStatus status = child(current_).Run();
        if (status != TaskStatus::Success)
            return status;
    }
    return TaskStatus::Success;
}

}  // namespace engine::bt
