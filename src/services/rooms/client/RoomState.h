#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/rooms/client/RoomPlayer.h"
#include "services/rooms/protocol/Value.h"

namespace rooms {

// The client's copy of the room it is in.
struct RoomState {
    std::string name;
    std::string lobby;
    std::int64_t maxPlayers = 0;
    bool visible = true;
    bool open = true;
    ValueMap properties;
    std::vector<std::string> lobbyKeys;
    std::map<std::int64_t, RoomPlayer> players;
    std::int64_t master = 0;
};

}  // namespace rooms
