/*
 * Schedules removal of the whole game object, not just this component.
 */
#include "game/match/Explosion.h"

#include "engine/core/GameObject.h"

namespace zephurra {

void Explosion::Start() {
    Destroy(gameObject(), kLifetime);
}

}  // namespace zephurra
