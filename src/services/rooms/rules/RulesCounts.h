#pragma once

#include <cstdint>

namespace rooms {

// What the rules have counted, for statistics and metrics.
struct RulesCounts {
    std::int64_t rooms = 0;
    // Logged in and not being closed.
    std::int64_t players = 0;
    std::int64_t playersInRooms = 0;
    std::int64_t roomsCreated = 0;
    std::int64_t refusedLogins = 0;
    // Connects and room joins refused with "server full".
    std::int64_t refusedFull = 0;
    // Transforms from a peer that does not drive the object (dropped, the peer kept).
    std::int64_t staleTransforms = 0;
};

}  // namespace rooms
