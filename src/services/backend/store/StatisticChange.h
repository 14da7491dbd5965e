#pragma once

#include <cstdint>
#include <string>

namespace backend {

// One statistic row as written (or read back); writeSeq grows with every write of the row, so
// of two copies the one with the larger writeSeq is the newer, whatever order they arrive in.
struct StatisticChange {
    std::string name;
    std::uint32_t version = 0;
    std::string playerId;
    std::int32_t value = 0;
    std::int64_t writeSeq = 0;
};

}  // namespace backend
