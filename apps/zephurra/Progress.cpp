/*
 * Formats the whole line before writing it with one call, then flushes so it appears at once.
 */
#include "Progress.h"

#include <fmt/format.h>

#include <cstdio>

#include "engine/core/Time.h"

namespace zephurra::app {

void Progress::Say(std::string_view text) const {
    const std::string line =
        fmt::format("[{} {:6.1f}s] {}\n", who_, engine::Time::realtimeSinceStartup(), text);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace zephurra::app
