#pragma once

#include <cstdint>
#include <string>

#include "services/rooms/protocol/Value.h"
#include "services/rooms/rules/RulesHost.h"

namespace rooms {

class Room;

// One connected peer as the rules see it, from its connection to its end.
struct Member {
    PeerId peer = 0;
    bool authenticated = false;
    // Told to go: nothing it sends counts any more, nothing is sent to it.
    bool closing = false;
    std::int64_t connectedAtMs = 0;
    std::string playerId;
    std::string appVersion;
    Room* room = nullptr;
    std::int64_t actor = 0;
    ValueMap properties;
};

}  // namespace rooms
