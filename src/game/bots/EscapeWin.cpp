/*
 * Decides once, in OnStart, whether the retreat applies and leaves the answer in isAlmostWin for
 * OnUpdate to read.
 */
#include "game/bots/EscapeWin.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/bots/BotPoints.h"
#include "game/match/GameManager.h"
#include "game/tank/Tank.h"

namespace zephurra {

void EscapeWin::OnStart() {
    const Tank* self = myTank.Value().get();
    const GameManager* game = GameManager::instance();
    AI* driver = ai();
    // Being true also proves that self and driver exist, which the code below and OnUpdate rely
    // on.
    isAlmostWin =
        self != nullptr && game != nullptr && driver != nullptr && game->IsAlmostWin(self);
    if (!isAlmostWin)
        return;
    targetTime = Now() + engine::Random::Range(5.0f, 8.0f);
    if (const Tank* target = driver->targetTank.get()) {
        if (driver->SetDestination(
                BotPoints::Away(driver->transform()->position(), target->transform()->position())))
            return;
    }
    // The flag now tells whether a route was accepted: a refusal makes OnUpdate fail although the
    // lead still stands.
    isAlmostWin = driver->SetDestination(BotPoints::OwnSide(self->teamID));
}

engine::bt::TaskStatus EscapeWin::OnUpdate() {
    using engine::bt::TaskStatus;
    if (!isAlmostWin)
        return TaskStatus::Failure;
    // ai() needs no null test here because the flag is false without a driver.
    if (ai()->IsPathEmpty() || Now() > targetTime)
        return TaskStatus::Success;
    return TaskStatus::Running;
}

}  // namespace zephurra
