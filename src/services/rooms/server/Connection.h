#pragma once

#include <enet/enet.h>

#include <cstdint>

#include "services/rooms/rules/RulesHost.h"

namespace rooms {

// One ENet connection as the transport keeps it, from the connect to the disconnect; the
// rules know it by its id.
struct Connection {
    ENetPeer* peer = nullptr;
    PeerId id = 0;
    // The rules ended it; ENet disconnects it once what was sent is out, or at the deadline.
    bool closing = false;
    std::int64_t closeDeadlineMs = 0;
    std::int64_t rateWindowStartMs = 0;
    int messagesInWindow = 0;
    int badMessages = 0;
};

}  // namespace rooms
