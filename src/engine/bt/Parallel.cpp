/*
 * Ticks the unfinished children in order and derives one outcome from the stored results.
 */
#include "engine/bt/Parallel.h"

#include <algorithm>

namespace engine::bt {

void Parallel::OnStart() {
    // Running marks a child as not done yet; results left from an earlier run would make OnUpdate
    // skip that child.
    results_.assign(childCount(), TaskStatus::Running);
}

TaskStatus Parallel::OnUpdate() {
    for (std::size_t i = 0; i < childCount(); ++i) {
        if (results_[i] == TaskStatus::Running)
            results_[i] = child(i).Run();
    }
    const auto count = [this](TaskStatus status) {
        return static_cast<std::size_t>(std::count(results_.begin(), results_.end(), status));
    };
    const std::size_t failed = count(TaskStatus::Failure);
    const std::size_t succeeded = count(TaskStatus::Success);
    TaskStatus outcome = TaskStatus::Running;
    // Without failed > 0, an empty node under failOnAll would match 0 == 0 and fail at this rule.
    if (failOnAll ? failed == childCount() && failed > 0 : failed > 0)
        outcome = TaskStatus::Failure;
    else if (succeedOnOne ? succeeded > 0 : succeeded == childCount())
        outcome = TaskStatus::Success;
    else if (failed + succeeded == childCount())
        outcome = TaskStatus::Failure;
    // Children that are already done ignore the interrupt.
    if (outcome != TaskStatus::Running)
        InterruptChildren();
    return outcome;
}

}  // namespace engine::bt
