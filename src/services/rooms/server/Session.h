#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <string>

#include "services/rooms/protocol/Value.h"

namespace rooms {

class Room;

// One connected client, from the ENet connect to its disconnect.
struct Session {
    ENetPeer* peer = nullptr;
    std::uint64_t id = 0;
    bool authenticated = false;
    bool closing = false;
    std::int64_t connectedAtMs = 0;
    std::int64_t closeDeadlineMs = 0;
    std::string playerId;
    std::string appVersion;
    Room* room = nullptr;
    std::int64_t actor = 0;
    ValueMap properties;
    std::int64_t rateWindowStartMs = 0;
    int messagesInWindow = 0;
    int badMessages = 0;
};

}  // namespace rooms
