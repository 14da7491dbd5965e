/*
 * Drives one tank from the plan's decisions. Awake caches the tank and the layer masks; Update, on
 * the owning client while the match is playing, asks the plan, fires, moves the transform and then
 * queues the new pose. The body does not move with the transform but trails it through the tank's
 * posList.
 */
#include "game/tank/AutopilotDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/match/GameManager.h"
#include "game/network/NetworkView.h"
#include "game/tank/Autopilot.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"

namespace zephurra {
namespace {

using engine::Vector3;

// The room a tank keeps around its centre from walls and other tanks (its box is 0.8 by 1.0),
// probed at mid-height of the walls.
constexpr float kRadius = 0.4f;
constexpr float kAhead = 0.15f;
constexpr float kProbeHeight = 0.4f;

}  // namespace

void AutopilotDriver::Awake() {
    tank_ = GetComponent<Tank>();
    obstacleMask_ = engine::LayerMask::GetMask("MapObj", "HiddenWall", "TankPhysics");
    groundMask_ = engine::LayerMask::GetMask("Default", "MapObj", "HiddenWall");
}

void AutopilotDriver::Update() {
    Tank* tank = tank_.get();
    if (tank == nullptr || GameManager::currenGameState() != GameState::PLAYING)
        return;
    // Only the owner drives; every other client follows the synchronised pose.
    if (tank->networkView() == nullptr || !tank->networkView()->isMine())
        return;

    // Asked before the isDead test, so that a view of a dead tank still reaches the plan and can
    // reset its state.
    const AutopilotDecision decision = plan_.Decide(Autopilot::Look(*tank));
    if (tank->isDead) {
        tank->posList.clear();
        return;
    }
    // The plan only settles when to shoot. The target comes from the tank's own search, so it can
    // differ from fireAt, and there may be none.
    if (decision.fireAt) {
        if (Tank* target = tank->CheckLineOfFire(tank->FindEnemy(nullptr)))
            tank->sendFire(target->entityPosition() + target->estimatedMovement());
    }
    Drive(*tank, decision.move);
    ShowBody(*tank);
}

void AutopilotDriver::Drive(Tank& tank, Vector3 move) {
    engine::Transform* t = tank.transform();
    Vector3 position = t->position();
    engine::Quaternion rotation = t->rotation();
    const float length = move.magnitude() * engine::Time::deltaTime() * Tank::SPEED;
    if (length > 1e-6f) {
        const Vector3 direction = move.normalized();
        const Vector3 probe = position + Vector3::up * kProbeHeight;
        engine::RaycastHit blocked;
        // A blocked step is dropped whole, with no slide along the wall, yet the tank still turns
        // to face that way below.
        if (!engine::Physics::SphereCast(probe, kRadius, direction, blocked, length + kAhead,
                                         obstacleMask_))
            position += direction * length;
        // Yaw is measured from +z: direction (1, 0, 0) gives 90 degrees.
        rotation = engine::Quaternion::Euler(
            0, std::atan2(direction.x, direction.z) * engine::Mathf::Rad2Deg, 0);
    }
    engine::RaycastHit ground;
    // The ray starts 0.1 up and reaches 0.9 below the tank; on a miss the height stays as it was.
    if (engine::Physics::Raycast(position + Vector3::up * 0.1f, Vector3::down, ground, 1.0f,
                                 groundMask_))
        position.y = ground.point.y;
    t->SetPositionAndRotation(position, rotation);
}

void AutopilotDriver::ShowBody(Tank& tank) {
    // The body shows the pose waitFrame frames late, as everyone else sees it.
    tank.posList.emplace_back(tank.transform()->position(), tank.transform()->rotation());
    const auto delay = static_cast<std::size_t>(std::max(0, GameManager::waitFrame));
    // With waitFrame 3 the fourth pose pushes out the first; with 0 the new pose shows at once.
    // Being a loop, it also drains the surplus when waitFrame is lowered.
    while (tank.posList.size() > delay) {
        const Pos shown = tank.posList.front();
        tank.posList.erase(tank.posList.begin());
        if (TankEntity* body = tank.entity())
            body->setPosition(shown.position, shown.rotation);
    }
}

}  // namespace zephurra
