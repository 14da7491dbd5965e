/*
 * Gathers pellet hits during a frame and passes them on after it. Pellets call checkHit from their
 * own updates, which fills damageDic; LateUpdate then empties it, with one beBombed call per
 * victim that still exists. Three hits of power 40 on one tank arrive as a single 120.
 */
#include "game/tank/Shell2.h"

#include "engine/core/GameObject.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"

namespace zephurra {

void Shell2::init(Tank* tank, int team_id, engine::Vector3 target, const WeaponParam& param) {
    StoreCommon(tank, team_id, target, param);
    speed = wp.speed;
    sec = speed > 0.0f ? wp.range / speed : 0.0f;
    Destroy(gameObject(), sec);
}

bool Shell2::checkHit(TankEntity* victim) {
    if (victim == nullptr || victim->teamID() == teamID)
        return false;
    // Without authority the answer is still true, so the pellet stops and shows its effect here,
    // but no damage is recorded.
    if (!hasAuthority())
        return true;
    for (Damage& entry : damageDic) {
        if (entry.victim.get() == victim) {
            entry.damage += wp.power;
            return true;
        }
    }
    damageDic.push_back({victim, wp.power});
    return true;
}

void Shell2::LateUpdate() {
    if (damageDic.empty())
        return;
    const Tank* tank = _tank.get();
    const int attackerID = tank != nullptr ? tank->ID : 0;
    // Taken out first: a report may destroy things that end this shell.
    std::vector<Damage> report;
    report.swap(damageDic);
    for (const Damage& entry : report) {
        if (TankEntity* victim = entry.victim.get())
            victim->beBombed(attackerID, entry.damage);
    }
}

}  // namespace zephurra
