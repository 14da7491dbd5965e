#pragma once

#include <cstdint>
#include <string>

#include "services/rooms/protocol/Value.h"

namespace rooms {

// A member of the current room as this client knows it.
struct RoomPlayer {
    std::int64_t actor = 0;
    std::string playerId;
    ValueMap properties;
    bool isLocal = false;
    bool active = true;  // false while its connection is gone but its slot is kept
};

}  // namespace rooms
