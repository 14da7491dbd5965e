/*
 * Steers a turret by keeping two angles, yaw for the base and pitch for the barrels, both measured
 * from the rest rotations captured when the transforms are set. RotateTurret steps these angles
 * toward the aim point or back to zero, and Apply rebuilds both local rotations from them. Update
 * and FixedUpdate share that step, with runRotationsInFixed deciding which one runs it, while
 * SetAimpoint takes an extra step at once. Assigning a transform makes its current pose the new
 * rest pose.
 */
#include "game/tank/TurretRotation.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace zephurra {

using engine::Mathf;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The rotation of the frame a child's rest pose lives in, in world space.
Quaternion RestFrame(const Transform& child, Quaternion rest) {
    const Transform* parent = child.parent();
    return (parent != nullptr ? parent->rotation() : Quaternion::identity) * rest;
}

}  // namespace

void TurretRotation::Awake() {
    if (!turretBase_ && !turretBasePath.empty())
        SetTurretBase(transform()->Find(turretBasePath));
    if (!turretBarrels_ && !turretBarrelsPath.empty())
        SetTurretBarrels(transform()->Find(turretBarrelsPath));
}

void TurretRotation::SetTurretBase(Transform* base) {
    turretBase_ = base;
    baseRest_ = base != nullptr ? base->localRotation() : Quaternion::identity;
    yaw_ = 0.0f;
}

void TurretRotation::SetTurretBarrels(Transform* barrels) {
    turretBarrels_ = barrels;
    barrelsRest_ = barrels != nullptr ? barrels->localRotation() : Quaternion::identity;
    pitch_ = 0.0f;
}

void TurretRotation::Update() {
    if (!runRotationsInFixed)
        RotateTurret();
}

void TurretRotation::FixedUpdate() {
    if (runRotationsInFixed)
        RotateTurret();
}

// At 60 frames per second 10800 gives 180 degrees per step, enough for any heading in one call.
// The rate stays in turnRate afterwards, replacing the configured one.
void TurretRotation::SetAimpoint(Vector3 position) {
    turnRate = 10800.0f;
    aiming = true;
    atRest = false;
    aimPoint = position;
    RotateTurret();
}

void TurretRotation::ClearAim() {
    aiming = false;
    atRest = true;
}

float TurretRotation::TargetYaw(float fallback) const {
    const Transform* base = turretBase_.get();
    // The rest frame leaves out the current yaw, so the result is an absolute angle from rest and
    // not a remaining error.
    const Vector3 local =
        Quaternion::Inverse(RestFrame(*base, baseRest_)) * (aimPoint - base->position());
    // Straight above or below the pivot there is no horizontal direction: keep the heading.
    if (local.x * local.x + local.z * local.z < 1e-10f)
        return fallback;
    // With x as sideways and z as forward, a local point (1, 0, 1) gives 45 degrees; a point at 90
    // degrees is clamped to 60 when rightTraverse is 60.
    float yaw = std::atan2(local.x, local.z) * Mathf::Rad2Deg;
    if (limitTraverse)
        yaw = Mathf::Clamp(yaw, -leftTraverse, rightTraverse);
    return yaw;
}

float TurretRotation::TargetPitch(float fallback) const {
    const Transform* barrels = turretBarrels_.get();
    const Vector3 local =
        Quaternion::Inverse(RestFrame(*barrels, barrelsRest_)) * (aimPoint - barrels->position());
    const float horizontal = std::sqrt(local.x * local.x + local.z * local.z);
    if (horizontal < 1e-5f && std::fabs(local.y) < 1e-5f)
        return fallback;
    const float pitch = std::atan2(local.y, horizontal) * Mathf::Rad2Deg;
    return Mathf::Clamp(pitch, -depression, elevation);
}

void TurretRotation::RotateTurret() {
    const float maxStep = turnRate * engine::Time::deltaTime();
    if (aiming) {
        if (turretBase_) {
            // DeltaAngle folds the unlimited yaw back into one turn: from 170 toward -170 a 20
            // degree step reaches 190, stored as -170.
            const float target = TargetYaw(yaw_);
            // Within traverse limits the short way round may cross the forbidden arc.
            yaw_ = limitTraverse
                       ? Mathf::MoveTowards(yaw_, target, maxStep)
                       : Mathf::DeltaAngle(0.0f, Mathf::MoveTowardsAngle(yaw_, target, maxStep));
            Apply();
        }
        // The base is applied first, so barrels parented below it are measured from their updated
        // position and frame.
        if (turretBarrels_) {
            pitch_ = Mathf::MoveTowards(pitch_, TargetPitch(pitch_), maxStep);
            Apply();
        }
        return;
    }
    if (atRest)
        return;
    yaw_ = limitTraverse ? Mathf::MoveTowards(yaw_, 0.0f, maxStep)
                         : Mathf::MoveTowardsAngle(yaw_, 0.0f, maxStep);
    pitch_ = Mathf::MoveTowards(pitch_, 0.0f, maxStep);
    Apply();
    // The exact comparison needs both steps to end on 0 itself.
    if (yaw_ == 0.0f && pitch_ == 0.0f)
        atRest = true;
}

void TurretRotation::Apply() {
    if (Transform* base = turretBase_.get())
        base->SetLocalRotation(baseRest_ * Quaternion::Euler(0.0f, yaw_, 0.0f));
    // A positive pitch about x looks down, so elevation turns the other way.
    if (Transform* barrels = turretBarrels_.get())
        barrels->SetLocalRotation(barrelsRest_ * Quaternion::Euler(-pitch_, 0.0f, 0.0f));
}

}  // namespace zephurra
