/*
 * Chases by asking the driver on each running update for a fresh route beside its current target,
 * so the path follows an enemy that moves.
 */
#include "game/bots/ChaseTank.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/bots/BotPoints.h"
#include "game/tank/Tank.h"

namespace zephurra {
namespace {

constexpr float kTooCloseSqr = 4.0f;
constexpr float kHiddenGiveUp = 2.0f;

}  // namespace

void ChaseTank::OnStart() {
    targetTime = Now() + engine::Random::Range(8.0f, 12.0f);
}

engine::bt::TaskStatus ChaseTank::OnUpdate() {
    using engine::bt::TaskStatus;
    AI* driver = ai();
    const float now = Now();
    // A missing driver also leaves target null, so the one test below guards every later use of
    // driver.
    const Tank* target = driver != nullptr ? driver->targetTank.get() : nullptr;
    if (now > targetTime || target == nullptr)
        return TaskStatus::Failure;
    const float sqr = (target->entityPosition() - driver->transform()->position()).sqrMagnitude();
    // Tested before hiding, so a hidden enemy closer than 2 units (squared 4) ends in failure, not
    // in the success below.
    if (sqr < kTooCloseSqr) {
        driver->StopMove();
        return TaskStatus::Failure;
    }
    if (target->isHidden) {
        // With hiddenTargetTime at 20, the bot keeps its last route until 22, then stops.
        if (now > target->hiddenTargetTime + kHiddenGiveUp) {
            driver->StopMove();
            return TaskStatus::Success;
        }
        return TaskStatus::Running;
    }
    // Squares are compared, so the default distance of 6 means 36.
    if (sqr >= chaseDistance * chaseDistance)
        return TaskStatus::Failure;
    // Refused while the last route is under a second old; the chase keeps running anyway.
    driver->SetDestination(BotPoints::Beside(target->transform()->position()));
    return TaskStatus::Running;
}

}  // namespace zephurra
