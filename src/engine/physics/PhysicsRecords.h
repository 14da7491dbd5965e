#pragma once
// The world's bookkeeping for each registered Collider and Rigidbody. Bullet objects point
// back here through their user pointers (objects: user index says which record kind), and
// each collider's shape points at its ColliderRecord, so hits and contacts map to colliders
// without lookups.

#include <cstddef>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PoseChain.h"
#include "engine/physics/Rigidbody.h"

namespace engine::detail {

struct BodyRecord;

enum RecordKind : int { kColliderRecord = 1, kBodyRecord = 2 };

struct ColliderRecord {
    Collider* collider = nullptr;
    const Transform* transform = nullptr;  // the collider's, kept to spare a call per sync
    std::size_t index = 0;                 // in the world's list
    std::unique_ptr<btCollisionShape> shape;
    // A collider of its own in the world, or (object null) a child of body's compound.
    std::unique_ptr<btCollisionObject> object;
    BodyRecord* body = nullptr;
    int childIndex = -1;
    // The rigidbody the collider belongs to: the body it is part of, or the one it follows.
    Rigidbody* attached = nullptr;
    ShapeParams params;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool trigger = false;
    bool dirty = true;  // to be placed (again) at the next sync
    PoseChain chain;
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    std::size_t index = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> children;  // by compound child index
    bool inWorld = false;
    PoseChain chain;
    // The settings as last applied, to notice field writes.
    float mass = 0.0f;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    bool kinematic = false;
    bool useGravity = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 velocity;
    Vector3 angularVelocity;
    std::uint64_t gravityRevision = ~std::uint64_t{0};
    bool settingsApplied = false;
    // Velocity before the step, for the relative velocity of collision reports.
    Vector3 stepStartVelocity;
    bool writePoseAfterStep = false;
};

}  // namespace engine::detail
