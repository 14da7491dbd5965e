#pragma once

#include <string>

namespace backend {

// The player a live session ticket belongs to.
struct SessionOwner {
    std::string playerId;
    bool banned = false;
};

}  // namespace backend
