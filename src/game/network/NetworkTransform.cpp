/*
 * Works in two halves, chosen each frame by isMine: LateUpdate sends the pose of an object this
 * client drives, and Update moves a copy driven elsewhere toward the target that Receive stored.
 * An unbound view does neither.
 */
#include "game/network/NetworkTransform.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/network/NetworkSession.h"
#include "game/network/NetworkView.h"

namespace zephurra {
namespace {

rooms::Vec3 ToRoom(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}
rooms::Quat ToRoom(engine::Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

void NetworkTransform::SetFixedInterpolationSpeed(float unitsPerSecond) {
    // A negative speed becomes 0, which stops the glide but not the jump or the turning.
    speed_ = std::max(0.0f, unitsPerSecond);
}

void NetworkTransform::Awake() {
    view_ = GetComponent<NetworkView>();
    targetPosition_ = transform()->position();
    targetRotation_ = transform()->rotation();
}

void NetworkTransform::Update() {
    NetworkView* view = view_.get();
    // Until a first pose arrives, the copy is left where it was placed.
    if (view == nullptr || !view->bound() || view->isMine() || !received_)
        return;
    engine::Transform* t = transform();
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 position = t->position();
    // At speed 3 and a 0.02 s frame the copy moves at most 0.06 units and turns at most 14.4
    // degrees. A gap of exactly 3 units still glides; 3.5 jumps.
    const engine::Vector3 next =
        engine::Vector3::Distance(position, targetPosition_) > kTeleportDistance
            ? targetPosition_
            : engine::Vector3::MoveTowards(position, targetPosition_, speed_ * dt);
    t->SetPositionAndRotation(
        next, engine::Quaternion::RotateTowards(t->rotation(), targetRotation_, kTurnRate * dt));
}

void NetworkTransform::LateUpdate() {
    // The owner's pose after this frame's movement; the client thins the sends to its rate.
    NetworkView* view = view_.get();
    if (view == nullptr || !view->isMine())
        return;
    view->session()->client().SendTransform(view->viewID(), ToRoom(transform()->position()),
                                            ToRoom(transform()->rotation()));
}

void NetworkTransform::Receive(engine::Vector3 position, engine::Quaternion rotation) {
    received_ = true;
    targetPosition_ = position;
    targetRotation_ = rotation;
}

void NetworkTransform::OnOwnerChanged() {
    // A new remote owner's poses start from where the copy stands, not from a stale target.
    received_ = false;
    targetPosition_ = transform()->position();
    targetRotation_ = transform()->rotation();
}

}  // namespace zephurra
