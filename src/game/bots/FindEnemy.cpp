/*
 * Scans the shared tank list once per update and hands the result to other tasks through
 * StoreResult.
 */
#include "game/bots/FindEnemy.h"

#include "engine/core/Transform.h"
#include "game/tank/Tank.h"

namespace zephurra {

engine::bt::TaskStatus FindEnemy::OnUpdate() {
    const Tank* self = myTank.Value().get();
    if (self == nullptr)
        return engine::bt::TaskStatus::Failure;
    const engine::Vector3 here = self->transform()->position();
    Tank* nearest = nullptr;
    // Starting at the squared limit makes one comparison serve both range and nearness: with 10, a
    // tank at exactly 10 units (100) is left out.
    float nearestSqr = distance * distance;
    for (Tank* tank : Tank::tankList) {
        if (tank->teamID == self->teamID || tank->isHidden)
            continue;
        const float sqr = (tank->transform()->position() - here).sqrMagnitude();
        // Strictly nearer: on a tie the earlier tank of the list stays.
        if (sqr < nearestSqr) {
            nearest = tank;
            nearestSqr = sqr;
        }
    }
    if (nearest == nullptr)
        return engine::bt::TaskStatus::Failure;
    // Written only on success, so after a failure StoreResult still holds the earlier tank.
    StoreResult.SetValue(engine::Ref<Tank>(nearest));
    return engine::bt::TaskStatus::Success;
}

}  // namespace zephurra
