#pragma once

#include <string_view>

namespace engine::bt {

// What a task reports each time it runs: done and failed, done and succeeded, or not done yet
// (it runs again next frame).
enum class TaskStatus { Failure, Success, Running };

std::string_view ToString(TaskStatus status);

}  // namespace engine::bt
