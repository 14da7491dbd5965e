#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace rooms::bench {

// What /proc tells about a local process: resident memory now and at its peak, and
// the CPU time it has used.
class ProcessProbe {
  public:
    struct Sample {
        std::int64_t rssKb = 0;
        std::int64_t peakRssKb = 0;
        double cpuSeconds = 0;
    };

    // Nothing when the process is gone or not readable.
    static std::optional<Sample> Read(pid_t pid);
};

}  // namespace rooms::bench
