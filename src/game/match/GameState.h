#pragma once
// The match states; the numbers are what the room's "C1" carries.

#include <cstdint>

namespace zephurra {

enum class GameState : std::int32_t {
    WAIT = 0,      // lobby: players gather, the room is open
    WAIT_END = 1,  // seats closed, team list published
    COUNTDOWN = 2,
    PLAYING = 3,
    END = 4,
    CONTINUE = 5,  // result screen shown
    NONE = 6,      // no state seen yet (only as the previous-state memory)
};

}  // namespace zephurra
