/*
 * Turns a task status into a fixed word.
 */
#include "engine/bt/TaskStatus.h"

namespace engine::bt {

std::string_view ToString(TaskStatus status) {
    switch (status) {
        case TaskStatus::Failure:
            return "failure";
        case TaskStatus::Success:
            return "success";
        case TaskStatus::Running:
            return "running";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "unknown";
}

}  // namespace engine::bt
