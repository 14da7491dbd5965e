// The queries of PhysicsWorld: rays, sphere casts and overlaps.

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::FromBt;
using detail::ToBt;

namespace {

// The layer test is coarse: a compound passes when at least one of its children is on a wanted
// layer. With children on layers 0 and 3 the bits are 9, so mask 8 lets the whole body through,
// and ColliderMatches later turns down the child on layer 0.
bool ObjectMatches(const btCollisionObject* object, int layerMask) {
    return (PhysicsWorld::LayerBits(object) & static_cast<std::uint32_t>(layerMask)) != 0;
}

bool ColliderMatches(const Collider* collider, const ColliderRecord& record, int layerMask) {
    // The shift brings the collider's own layer down to bit 0. With mask 10 (layers 1 and 3),
    // layer 3 gives 10 >> 3 = 1 and matches, layer 2 gives 2, whose lowest bit is 0, and does not.
    // The cast to unsigned keeps the sign bit of a mask such as -1 from being smeared by the
    // shift.
    return (static_cast<std::uint32_t>(layerMask) >> collider->gameObject()->layer() & 1u) != 0 &&
           (Physics::queriesHitTriggers || !record.trigger);
}

// Whether a sphere of the radius at the point (a point for radius 0) starts inside the
// collider: casts ignore such colliders. Triangle meshes have no inside.
bool StartsInside(const ColliderRecord& record, const btVector3& point, float radius) {
    if (record.shape == nullptr)
        return false;
    // A collider either has a Bullet object of its own or is a child of its body's compound. For a
    // child the world pose is the body's pose times the child's local one, so childIndex must be
    // current here.
    const btTransform pose = record.object != nullptr
                                 ? record.object->getWorldTransform()
                                 : record.body->body->getWorldTransform() *
                                       record.body->compound->getChildTransform(record.childIndex);
    // In the shape's own space the box is axis-aligned and the shapes are centred on zero, so the
    // tests below need no rotation.
    const btVector3 local = pose.invXform(point);
    switch (record.shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half =
                static_cast<const btBoxShape*>(record.shape.get())->getHalfExtentsWithMargin();
            // Clamping each axis gives the point of the box nearest to the sphere's centre. For
            // half extents of 1 and a centre at (1.5, 0, 0) that is (1, 0, 0); the squared
            // distance 0.25 is below 0.36, so a radius of 0.6 starts inside.
            btVector3 closest = local;
            for (int i = 0; i < 3; ++i)
                closest[i] = std::clamp(local[i], -half[i], half[i]);
            if (radius > 0.0f)
                return (local - closest).length2() < radius * radius;
            // A point needs its own test: the distance test above would compare 0 < 0 for a point
            // within the box and fail. The comparisons are strict, so a start exactly on the
            // surface is not inside.
            return std::abs(local.x()) < half.x() && std::abs(local.y()) < half.y() &&
                   std::abs(local.z()) < half.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape*>(record.shape.get())->getRadius();
            return local.length() < r + radius;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(record.shape.get());
            const int axis = capsule->getUpAxis();
            btVector3 onAxis(0, 0, 0);
            // The nearest point on the capsule's inner segment; the half height leaves out the
            // round caps. With half height 1 and radius 0.5, a point 1.3 up the axis clamps to 1
            // and is 0.3 away, thus inside the cap.
            onAxis[axis] =
                std::clamp(local[axis], -capsule->getHalfHeight(), capsule->getHalfHeight());
            return (local - onAxis).length() < capsule->getRadius() + radius;
        }
        default:
            return false;
    }
}

// Keeps the nearest accepted hit. Each accepted hit shortens the ray through the returned
// fraction, while a refused one returns the current fraction, so the ray carries on as if that
// collider were not there.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    ClosestRay(const btVector3& from, int mask) : from(from), mask(mask) {}

    // Replaces Bullet's own group and mask test, so the layer mask alone decides which objects are
    // tried.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMatches(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        // For a compound, Bullet passes the index of the child that was hit in m_triangleIndex.
        // Without shape info there is no index, and -1 says so to Resolve.
        const int child =
            result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = PhysicsWorld::Resolve(result.m_collisionObject, child);
        if (hit == nullptr)
            return m_closestHitFraction;
        const ColliderRecord& record = *PhysicsWorld::RecordOf(hit);
        if (!ColliderMatches(hit, record, mask) || StartsInside(record, from, 0.0f))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        collider = hit;
        // A local normal is only rotated into world space; the object's position must not be added
        // to a direction.
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : result.m_collisionObject->getWorldTransform().getBasis() *
                                          result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    btVector3 from;
    int mask;
    Collider* collider = nullptr;
    // Has no value until a hit is accepted, so read it only when collider is set.
    btVector3 normal;
};

// Collects every accepted hit, in the order Bullet reports them and possibly several for one
// collider. RaycastAll does the sorting and the removal of repeats.
struct AllRays : btCollisionWorld::RayResultCallback {
    AllRays(const btVector3& from, int mask, float length, Vector3 origin, Vector3 direction,
            std::vector<RaycastHit>& hits)
        : from(from),
          mask(mask),
          length(length),
          origin(origin),
          direction(direction),
          hits(hits) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMatches(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        const int child =
            result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = PhysicsWorld::Resolve(result.m_collisionObject, child);
        if (hit == nullptr)
            return m_closestHitFraction;
        const ColliderRecord& record = *PhysicsWorld::RecordOf(hit);
        if (!ColliderMatches(hit, record, mask) || StartsInside(record, from, 0.0f))
            return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // The fraction runs from 0 to 1 over the whole ray: 0.25 of a length of 40 is a distance
        // of 10. This holds because direction is a unit vector and length is the same one used for
        // the ray's end.
        const float distance = result.m_hitFraction * length;
        hits.push_back({origin + direction * distance, FromBt(normal.normalized()), distance, hit});
        // The fraction is never lowered here. Returning the hit's own fraction would cut the ray
        // there and lose the colliders behind it.
        return m_closestHitFraction;
    }

    btVector3 from;
    int mask;
    float length;
    Vector3 origin;
    Vector3 direction;
    // Refers to the caller's vector, which must outlive the callback.
    std::vector<RaycastHit>& hits;
};

// The sphere's counterpart of ClosestRay: the nearest accepted hit wins and shortens the sweep.
// The radius is kept so that the start test covers the whole sphere and not just its centre.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const btVector3& from, float radius, int mask)
        : from(from), radius(radius), mask(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMatches(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const int child =
            result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = PhysicsWorld::Resolve(result.m_hitCollisionObject, child);
        if (hit == nullptr)
            return m_closestHitFraction;
        const ColliderRecord& record = *PhysicsWorld::RecordOf(hit);
        if (!ColliderMatches(hit, record, mask) || StartsInside(record, from, radius))
            return m_closestHitFraction;
        // A mesh has no inside to test: a sweep that starts touching it ignores it.
        if (record.shape->isConcave() && result.m_hitFraction <= 0.0f)
            return m_closestHitFraction;
        // Set only after all the refusals above, so an ignored collider cannot hide one farther
        // along.
        m_closestHitFraction = result.m_hitFraction;
        collider = hit;
        point = result.m_hitPointLocal;  // Bullet reports it in world space
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    btVector3 from;
    float radius;
    int mask;
    Collider* collider = nullptr;
    btVector3 point;
    btVector3 normal;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(const btCollisionObject* probe, int mask, std::vector<Collider*>& found)
        : probe(probe), mask(mask), found(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMatches(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int,
                             int index0, const btCollisionObjectWrapper* wrap1, int,
                             int index1) override {
        // Bullet can also report points where the shapes are close but still apart; these have a
        // positive distance. Touching exactly, at distance 0, counts as an overlap.
        if (point.getDistance() > 0.0f)
            return 0;
        // The probe may come as either side of the pair, so the other side and its matching child
        // index are picked by comparing objects.
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        Collider* hit = PhysicsWorld::Resolve(
            probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject(),
            probeFirst ? index1 : index0);
        // One collider can give several contact points, hence the search for it before adding. The
        // null test must stay first, since RecordOf reads through the pointer.
        if (hit != nullptr && ColliderMatches(hit, *PhysicsWorld::RecordOf(hit), mask) &&
            std::find(found.begin(), found.end(), hit) == found.end())
            found.push_back(hit);
        return 0;
    }

    const btCollisionObject* probe;
    int mask;
    std::vector<Collider*>& found;
};

// Directions are normalised; unlimited lengths stop at the world's query range.
bool PrepareCast(Vector3& direction, float& maxDistance) {
    direction = direction.normalized();
    // The comparison is written as a negation so that NaN fails it as well as negative lengths. An
    // infinite length passes and is cut to kMaxQueryDistance below.
    if (direction == Vector3::zero || std::isnan(maxDistance) || !(maxDistance >= 0.0f))
        return false;
    maxDistance = std::min(maxDistance, PhysicsWorld::kMaxQueryDistance);
    return true;
}

}  // namespace

// The collider must not be null. The query callbacks use the result without a check, so they rely
// on Resolve giving only colliders that have a record.
const ColliderRecord* PhysicsWorld::RecordOf(const Collider* collider) {
    return collider->record_;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           RaycastHit* hit) {
    if (!PrepareCast(direction, maxDistance))
        return false;
    // Brings moves made by code since the last step into Bullet, so the ray sees the current
    // transforms. Pending forces and MovePosition wait for the step.
    Sync(false);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + direction * maxDistance);
    ClosestRay callback(from, layerMask);
    world_->rayTest(from, to, callback);
    if (callback.collider == nullptr)
        return false;
    // The caller may pass null to learn only whether something was hit. On a miss the struct is
    // left untouched.
    if (hit != nullptr) {
        hit->distance = callback.m_closestHitFraction * maxDistance;
        hit->point = origin + direction * hit->distance;
        hit->normal = FromBt(callback.normal.normalized());
        hit->collider = callback.collider;
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction,
                                                 float maxDistance, int layerMask) {
    std::vector<RaycastHit> result;
    if (!PrepareCast(direction, maxDistance))
        return result;
    Sync(false);
    // hits_ is a scratch buffer reused between calls; the callback fills it and the caller gets a
    // separate vector.
    hits_.clear();
    const btVector3 from = ToBt(origin);
    AllRays callback(from, layerMask, maxDistance, origin, direction, hits_);
    world_->rayTest(from, ToBt(origin + direction * maxDistance), callback);
    // One hit per collider (a mesh may report several triangles), nearest first.
    std::sort(hits_.begin(), hits_.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // As the hits are sorted, the first one seen for a collider is its nearest. A mesh hit at 2
    // and 5 with a sphere at 3 gives the mesh at 2, then the sphere at 3.
    for (const RaycastHit& candidate : hits_) {
        if (std::none_of(result.begin(), result.end(), [&](const RaycastHit& kept) {
                return kept.collider == candidate.collider;
            }))
            result.push_back(candidate);
    }
    return result;
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                              int layerMask, RaycastHit* hit) {
    if (!PrepareCast(direction, maxDistance) || !(radius > 0.0f))
        return false;
    Sync(false);
    // The cast sphere is shared by all sweeps and still has the radius of the last one, so it must
    // be set before each sweep.
    castSphere_->setUnscaledRadius(radius);
    const btVector3 from = ToBt(origin);
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), ToBt(origin + direction * maxDistance));
    ClosestSweep callback(from, radius, layerMask);
    world_->convexSweepTest(castSphere_.get(), start, end, callback, 0.0f);
    if (callback.collider == nullptr)
        return false;
    if (hit != nullptr) {
        // The distance is how far the sphere's centre travels, while the point lies on the surface
        // it meets. A sphere of radius 1 sent at a wall 10 away reports a distance of about 9 and
        // a point about 10 away.
        hit->distance = callback.m_closestHitFraction * maxDistance;
        hit->point = FromBt(callback.point);
        hit->normal = FromBt(callback.normal.normalized());
        hit->collider = callback.collider;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 position, float radius, int layerMask) {
    std::vector<Collider*> found;
    // Refuses zero, negative and NaN radii alike, giving an empty list.
    if (!(radius > 0.0f))
        return found;
    Sync(false);
    // The sphere and the probe live on the stack for this one test. The probe is never added to
    // the world, so it needs no removal and other queries do not meet it.
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    Overlaps callback(&probe, layerMask, found);
    world_->contactTest(&probe, callback);
    return found;
}

}  // namespace engine
