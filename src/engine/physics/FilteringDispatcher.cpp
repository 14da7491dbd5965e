/*
 * Decides which object pairs reach Bullet's narrow phase. Bullet's own test runs first, then the
 * user index tells whether each side is a lone collider or a body with a compound. Two lone
 * colliders get the full pair rules at once. With a body involved only the rules that hold for the
 * body as a whole are settled here, and the child-pair callback settles the rest for each child.
 */
#include "engine/physics/FilteringDispatcher.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::detail {

namespace {

const BodyRecord* BodyOf(const btCollisionObject* object) {
    return object->getUserIndex() == kBodyRecord
               ? static_cast<const BodyRecord*>(object->getUserPointer())
               : nullptr;
}
const ColliderRecord* ColliderOf(const btCollisionObject* object) {
    return object->getUserIndex() == kColliderRecord
               ? static_cast<const ColliderRecord*>(object->getUserPointer())
               : nullptr;
}
Rigidbody* RigidbodyOf(const btCollisionObject* object) {
    if (const BodyRecord* body = BodyOf(object))
        return body->rigidbody;
    if (const ColliderRecord* collider = ColliderOf(object))
        return collider->attached;
    return nullptr;
}

// Shapes of colliders point at their records; a compound's own shape points nowhere.
bool ChildPairAllowed(const btCollisionShape* shape0, const btCollisionShape* shape1) {
    const auto* a = static_cast<const ColliderRecord*>(shape0->getUserPointer());
    const auto* b = static_cast<const ColliderRecord*>(shape1->getUserPointer());
    return a == nullptr || b == nullptr || PhysicsWorld::PairAllowed(*a, *b);
}

}  // namespace

FilteringDispatcher::FilteringDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
    // These are Bullet globals, not members, so the filter applies to each Bullet world in the
    // process. Constructing a second dispatcher stores the same function again.
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* body0,
                                         const btCollisionObject* body1) {
    // Bullet's test covers the activation state: a pair in which both sides sleep is turned down
    // here.
    if (!btCollisionDispatcher::needsCollision(body0, body1))
        return false;
    const ColliderRecord* a = ColliderOf(body0);
    const ColliderRecord* b = ColliderOf(body1);
    if (a != nullptr && b != nullptr)
        return PhysicsWorld::PairAllowed(*a, *b);
    // A body on one side at least: the body-wide rules here, the per-child ones in the
    // compound callbacks.
    Rigidbody* rigidbody0 = RigidbodyOf(body0);
    Rigidbody* rigidbody1 = RigidbodyOf(body1);
    if (rigidbody0 == nullptr && rigidbody1 == nullptr)
        return false;
    // A body and its own trigger or mesh collider arrive as two objects with the same rigidbody.
    if (rigidbody0 == rigidbody1)
        return false;
    if ((rigidbody0 != nullptr && !rigidbody0->detectCollisions) ||
        (rigidbody1 != nullptr && !rigidbody1->detectCollisions))
        return false;
    // The masks only tell whether some layer of one side meets some layer of the other; which
    // children may touch is left to ChildPairAllowed.
    return PhysicsSettings::Get().CollideAny(PhysicsWorld::LayerBits(body0),
                                             PhysicsWorld::LayerBits(body1));
}

}  // namespace engine::detail
