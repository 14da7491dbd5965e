/*
 * Reruns one child and counts its finished runs.
 */
#include "engine/bt/Repeat.h"

namespace engine::bt {

TaskStatus Repeat::OnUpdate() {
    if (childCount() == 0)
        return TaskStatus::Failure;
    const TaskStatus status = child(0).Run();
    if (status == TaskStatus::Running)
        return status;
    if (status == TaskStatus::Failure && untilFailure)
        return TaskStatus::Failure;
    ++runs_;
    // With count 2 the first finished run answers Running and the second Success; count 0 never
    // passes the first test.
    return count > 0 && runs_ >= count ? TaskStatus::Success : TaskStatus::Running;
}

}  // namespace engine::bt
