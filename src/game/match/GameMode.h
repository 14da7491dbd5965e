#pragma once
// The game modes; the numbers are what the room's "C0" carries.

#include <cstdint>

namespace zephurra {

enum class GameMode : std::int32_t {
    TEAM_MATCH = 0,
    FOOD_BRAWL = 1,
    BATTLE_ROYALE = 2,  // declared only; no screen selects it
};

}  // namespace zephurra
