#pragma once
// Where the player stands with a friend room.

#include <cstdint>

namespace zephurra {

enum class FriendMatchPhase : std::int32_t {
    NO = 0,           // public matchmaking
    CREATE_ROOM = 1,  // asked to create a friend room
    ENTER_ROOM = 2,   // asked to enter a friend room
    IN_ROOM = 3,      // has been in the friend room; reconnects re-create or re-join it
};

}  // namespace zephurra
