#pragma once

#include <cstdint>
#include <string>

namespace backend {

struct PlayerEvent {
    std::string playerId;
    std::string name;
    // A JSON text.
    std::string body;
    std::int64_t at = 0;
};

}  // namespace backend
