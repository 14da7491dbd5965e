#pragma once
// One currency change: who, what, why, and the balance before and after.

#include <cstdint>
#include <string>

namespace backend {

struct LedgerEntry {
    std::string playerId;
    std::string code;
    std::int64_t delta = 0;
    std::string reason;
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::int64_t at = 0;
};

}  // namespace backend
