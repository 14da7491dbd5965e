/*
 * Starts one random route and watches it until it ends or the time runs out.
 */
#include "game/bots/MoveToRandom.h"

#include "engine/core/Random.h"

namespace zephurra {

void MoveToRandom::OnStart() {
    targetTime = Now() + engine::Random::Range(3.0f, 6.0f);
    if (AI* driver = ai())
        driver->RandomTargetPosition();
}

engine::bt::TaskStatus MoveToRandom::OnUpdate() {
    const AI* driver = ai();
    // The null test comes first because the path test dereferences the driver.
    if (driver == nullptr || driver->IsPathEmpty() || Now() > targetTime)
        return engine::bt::TaskStatus::Failure;
    return engine::bt::TaskStatus::Running;
}

}  // namespace zephurra
