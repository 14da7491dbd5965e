#pragma once
// SharedTank: a behaviour-tree variable holding a tank. The bot driver puts the bot's own tank
// in the tree's "myTank"; FindEnemy stores the enemy it found in another.

#include "engine/bt/SharedVariable.h"
#include "engine/core/Ref.h"

namespace zephurra {

class Tank;

using SharedTank = engine::bt::SharedVariable<engine::Ref<Tank>>;

}  // namespace zephurra
