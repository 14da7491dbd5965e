/*
 * Static front of the physics world. Queries look up the current engine's world on each call and
 * hand the work over, and without an engine they return false or an empty list. The layer matrix
 * and gravity go to the process-wide PhysicsSettings instead, so they can be set before an engine
 * exists. The Ray overloads only unpack the ray into the origin and direction forms.
 */
#include "engine/physics/Physics.h"

#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using detail::PhysicsSettings;

bool Physics::queriesHitTriggers = true;

// Without an engine the && stops before the world is called, so hit keeps whatever the caller had
// in it.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr && world->Raycast(origin, direction, maxDistance, layerMask, &hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

// Passes nullptr for the hit, for callers that only need to know whether something is in the way.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr && world->Raycast(origin, direction, maxDistance, layerMask, nullptr);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr ? world->RaycastAll(origin, direction, maxDistance, layerMask)
                            : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance, int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr &&
           world->SphereCast(origin, radius, direction, maxDistance, layerMask, &hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance,
                         int layerMask) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr ? world->OverlapSphere(position, radius, layerMask)
                            : std::vector<Collider*>{};
}

// Clears or sets both halves of the matrix. Ignoring layers 1 and 3 clears bit 3 of row 1 and bit
// 1 of row 3. A bad index is logged and changes nothing, since it would reach past the array or
// shift too far.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 >= LayerMask::layerCount || layer2 < 0 ||
        layer2 >= LayerMask::layerCount) {
        Log::Errorf("Physics: no layer pair ({}, {})", layer1, layer2);
        return;
    }
    auto& collides = PhysicsSettings::Get().collides;
    const auto set = [&](int row, int column) {
        auto& bits = collides[static_cast<std::size_t>(row)];
        bits = ignore ? bits & ~(1u << column) : bits | (1u << column);
    };
    set(layer1, layer2);
    set(layer2, layer1);
}

// An index out of range answers false, the same as a pair that collides, and is not logged.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (layer1 < 0 || layer1 >= LayerMask::layerCount || layer2 < 0 ||
        layer2 >= LayerMask::layerCount)
        return false;
    return !PhysicsSettings::Get().Collide(layer1, layer2);
}

void Physics::ResetLayerCollisionMatrix() {
    // All bits set means each layer collides with each, its own included.
    PhysicsSettings::Get().collides.fill(~0u);
}

Vector3 Physics::gravity() {
    return PhysicsSettings::Get().gravity;
}

void Physics::SetGravity(Vector3 value) {
    PhysicsSettings& settings = PhysicsSettings::Get();
    settings.gravity = value;
    // Worlds compare this counter with the one in their body records; without the increment they
    // would keep the old gravity.
    ++settings.gravityRevision;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->SyncTransforms();
}

}  // namespace engine
