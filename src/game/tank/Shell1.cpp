/*
 * Works out the launch speed once, then flies the arc frame by frame. init takes the angle from
 * the shell's own rotation and the speed from the target's distance and height. Update moves by
 * launchVelocity_ plus the fall built up over flightTime_. A target without an arc sets finished_
 * in init, which keeps Update idle.
 */
#include "game/tank/Shell1.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/tank/QuaternionExtensions.h"

namespace zephurra {

using engine::Mathf;
using engine::Vector3;

void Shell1::init(Tank* tank, int team_id, Vector3 target, const WeaponParam& param) {
    StoreCommon(tank, team_id, target, param);
    const Vector3 from = transform()->position();
    position = from;

    const Vector3 direction = QuaternionExtensions::FromAzimuthElevation(
        QuaternionExtensions::ToForwardAzimuthElevation(transform()->rotation()));
    launchAngle_ = Vector3::Angle(direction, Vector3{direction.x, 0.0f, direction.z});
    const float theta = launchAngle_ * Mathf::Deg2Rad;

    Vector3 horizontal = targetPos - from;
    horizontal.y = 0.0f;
    const float d = horizontal.magnitude();
    const float h = targetPos.y - from.y;
    const float cosTheta = std::cos(theta);
    // Solves h = d * tan(theta) + g * d^2 / (2 * v2 * cos^2(theta)) for v2. Since g is negative,
    // the target must lie below the barrel's line: at 45 degrees with d = 10 and h = 0 this is
    // -4900 / -10 = 490, about 22 units per second.
    const float v2 = kGravity * d * d / (2.0f * cosTheta * cosTheta * (h - d * std::tan(theta)));
    // Also a level barrel at a target at its own height (division by zero) or a target straight
    // below: no arc reaches it.
    if (!(v2 > 0.0f) || !std::isfinite(v2)) {
        engine::Log::Warning("!!");
        finished_ = true;
        Destroy(gameObject());
        return;
    }
    const Vector3 u = horizontal / d;
    launchVelocity_ = (u * cosTheta + Vector3::up * std::sin(theta)) * std::sqrt(v2);
    Invoke("disappear", kLifetime, [this] { Disappear(); });
}

void Shell1::Update() {
    if (finished_)
        return;
    const float dt = engine::Time::deltaTime();
    Vector3 step = launchVelocity_ * dt;
    // flightTime_ grows after the step, so the first frame has no fall yet.
    step.y += kGravity * flightTime_ * dt;
    if (!FlyStep(step))
        flightTime_ += dt;
}

}  // namespace zephurra
