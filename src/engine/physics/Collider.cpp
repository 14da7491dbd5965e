/*
 * Ties the collider's place in the physics world to its life cycle: enabling registers it with the
 * current world, while disabling, destroying or destructing it unregisters it from the world it
 * belongs to.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The record's cached body is used only while the record is not dirty; otherwise the parents
    // are searched afresh.
    if (record_ != nullptr && !record_->dirty)
        return record_->attached;
    for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
        Rigidbody* rigidbody = t->gameObject()->GetComponent<Rigidbody>();
        // A disabled or inactive body is passed over, and the search goes on upward.
        if (rigidbody != nullptr && rigidbody->isActiveAndEnabled())
            return rigidbody;
    }
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->Register(*this);
}

void Collider::OnDisable() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (world_ != nullptr)
        world_->Unregister(*this);
}

}  // namespace engine
