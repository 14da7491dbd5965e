#pragma once

#include <chrono>
#include <cstdint>

namespace rooms::bench {

// Microseconds of the monotonic clock. Every sender and receiver lives in this one
// process, so a stamp taken by one thread is comparable with a reading in another.
inline std::int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace rooms::bench
