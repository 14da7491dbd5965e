/*
 * Picks points for bots to drive to, by random draws and vector arithmetic, without keeping state.
 */
#include "game/bots/BotPoints.h"

#include "engine/core/Random.h"

namespace zephurra {

engine::Vector3 BotPoints::OwnSide(int team) {
    const auto x = static_cast<float>(engine::Random::Range(-6, 6));
    // A draw of 3 gives 3 - 2 - 8 = -7 for team 0 and 3 - 2 + 8 = 9 for team 1.
    const float z = engine::Random::Range(0.0f, 4.0f) - 2.0f + (team * 16.0f - 8.0f);
    return {x, 0.05f, z};
}

engine::Vector3 BotPoints::Away(engine::Vector3 bot, engine::Vector3 enemy) {
    // With the bot at x 2 and the enemy at x 5, the result is x -1.
    return bot - (enemy - bot);
}

engine::Vector3 BotPoints::Beside(engine::Vector3 enemy) {
    // The integer Range excludes its upper bound, so the draw is 0 or 1.
    const float dx = engine::Random::Range(0, 2) == 0 ? -0.5f : 0.0f;
    const float dz = engine::Random::Range(0, 2) == 0 ? -0.5f : 0.0f;
    return enemy + engine::Vector3{dx, 0.0f, dz};
}

}  // namespace zephurra
