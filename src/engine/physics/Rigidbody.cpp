/*
 * Passes a body's requests to its physics world through world_, or keeps them in pending fields
 * for the next step. Enabling registers with the current world; disabling, destroying and the
 * destructor unregister. Sleep, wake and instant velocity changes do nothing while world_ is null,
 * whereas pending poses and forces are stored regardless.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

Vector3 Rigidbody::position() const {
    // Without a body in the simulation there is no simulated pose to read, so the transform's own
    // answers.
    if (record_ == nullptr || !record_->inWorld)
        return transform()->position();
    return detail::FromBt(record_->body->getWorldTransform().getOrigin());
}

Quaternion Rigidbody::rotation() const {
    if (record_ == nullptr || !record_->inWorld)
        return transform()->rotation();
    return detail::FromBt(record_->body->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(Vector3 position) {
    // A later call replaces the earlier target, unlike forces, which add up.
    pendingPosition_ = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    pendingRotation_ = rotation;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    const float m = mass > 0.0f ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            // Stored as acceleration: a force of 10 on mass 2 adds 5.
            pendingForce_ += force / m;
            break;
        case ForceMode::Acceleration:
            pendingForce_ += force;
            break;
        case ForceMode::Impulse:
            if (world_ != nullptr)
                world_->ApplyVelocityChange(*this, force / m);
            break;
        case ForceMode::VelocityChange:
            if (world_ != nullptr)
                world_->ApplyVelocityChange(*this, force);
            break;
    }
}

void Rigidbody::Sleep() {
    if (world_ != nullptr)
        world_->Sleep(*this);
}

void Rigidbody::WakeUp() {
    if (world_ != nullptr)
        world_->WakeUp(*this);
}

bool Rigidbody::IsSleeping() const {
    return world_ != nullptr && world_->IsSleeping(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

void Rigidbody::OnDestroy() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

}  // namespace engine
