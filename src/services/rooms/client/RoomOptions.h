#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/rooms/protocol/Value.h"

namespace rooms {

// What a room is created with.
struct RoomOptions {
    std::int64_t maxPlayers = 0;  // 0: no limit but the server's
    bool visible = true;
    bool open = true;
    std::int64_t playerTtlMs = 0;
    std::int64_t emptyRoomTtlMs = 0;
    ValueMap customProperties;
    std::vector<std::string> lobbyKeys;
    std::string lobby;
};

}  // namespace rooms
