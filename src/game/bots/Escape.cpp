/*
 * Chooses one destination in OnStart and then only waits for the route or the clock, so the bot
 * does not react to an enemy that moves meanwhile.
 */
#include "game/bots/Escape.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/bots/BotPoints.h"
#include "game/tank/Tank.h"

namespace zephurra {

void Escape::OnStart() {
    targetTime = Now() + engine::Random::Range(5.0f, 8.0f);
    AI* driver = ai();
    if (driver == nullptr)
        return;
    if (const Tank* target = driver->targetTank.get()) {
        const engine::Vector3 away =
            BotPoints::Away(driver->transform()->position(), target->transform()->position());
        if (!driver->SetDestination(away))
            driver->SetDestination(BotPoints::Beside(target->transform()->position()));
        return;
    }
    // Reached only without a target; the bot's own tank is needed just for its team number.
    if (const Tank* self = myTank.Value().get())
        driver->SetDestination(BotPoints::OwnSide(self->teamID));
}

engine::bt::TaskStatus Escape::OnUpdate() {
    const AI* driver = ai();
    // A missing driver counts as finished, which keeps this task from failing.
    if (driver == nullptr || driver->IsPathEmpty() || Now() > targetTime)
        return engine::bt::TaskStatus::Success;
    return engine::bt::TaskStatus::Running;
}

}  // namespace zephurra
