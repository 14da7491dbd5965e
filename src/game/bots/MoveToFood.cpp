/*
 * Picks a can once in OnStart and uses target as the sign for OnUpdate that a route was accepted.
 */
#include "game/bots/MoveToFood.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/match/Food.h"
#include "game/match/GameManager.h"

namespace zephurra {

void MoveToFood::OnStart() {
    // Clears the choice of an earlier run; otherwise an early return below would leave OnUpdate
    // working with an old can.
    target.reset();
    AI* driver = ai();
    const GameManager* game = GameManager::instance();
    if (driver == nullptr || game == nullptr)
        return;
    const engine::Vector3 here = driver->transform()->position();
    float nearestSqr = kReach * kReach;
    for (const auto& [slot, can] : game->foodDic) {
        Food* food = can.get();
        // A carried can is hidden; only those lying on the ground are active.
        if (food == nullptr || !food->gameObject()->activeSelf())
            continue;
        const float sqr = (food->transform()->position() - here).sqrMagnitude();
        // Strict, so a can at exactly 7 units (49) is not taken, and on a tie the first one met
        // stays.
        if (sqr < nearestSqr) {
            target = food;
            nearestSqr = sqr;
        }
    }
    Food* chosen = target.get();
    if (chosen == nullptr)
        return;
    targetTime = Now() + kDuration;
    if (!driver->SetDestination(chosen->transform()->position()))
        target.reset();
}

engine::bt::TaskStatus MoveToFood::OnUpdate() {
    using engine::bt::TaskStatus;
    if (!target)
        return TaskStatus::Failure;
    // A set target implies that OnStart found a driver, so ai() is not null here.
    if (ai()->IsPathEmpty() || Now() > targetTime)
        return TaskStatus::Success;
    return TaskStatus::Running;
}

}  // namespace zephurra
