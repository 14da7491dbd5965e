#pragma once
// BotPoints: where the bots' tasks send a bot: its own side of the field, the point mirrored
// away from an enemy, and a spot beside an enemy.

#include "engine/core/Vector3.h"

namespace zephurra {

class BotPoints {
  public:
    // x a whole number in -6..5; z in -10..-6 for team 0, 6..10 for team 1.
    static engine::Vector3 OwnSide(int team);
    // The bot's position mirrored through itself away from the enemy.
    static engine::Vector3 Away(engine::Vector3 bot, engine::Vector3 enemy);
    // The enemy's position moved by 0 or -0.5 on x and on z.
    static engine::Vector3 Beside(engine::Vector3 enemy);
};

}  // namespace zephurra
