#pragma once
// Physics: queries and settings of the physics world of Engine::Current().
//
// Every query first syncs the colliders whose transforms code moved since the last sync, so it
// sees the world as it stands. A ray or cast that starts inside a collider does not hit that
// collider. Layer masks select the hit colliders by their object's layer. With no engine the
// queries find nothing.
//
// The collision matrix, gravity and queriesHitTriggers are project settings: process-wide,
// like the layer names, and for the main thread.

#include <limits>
#include <vector>

#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
  public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;  // all but "Ignore Raycast"
    static constexpr int AllLayers = ~0;
    static constexpr float infinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within maxDistance.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = infinity, int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, float maxDistance = infinity,
                        int layerMask = DefaultRaycastLayers);
    // Every collider the ray passes through, nearest first, one hit each.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = infinity,
                                              int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = infinity,
                                              int layerMask = DefaultRaycastLayers);
    // Sweeps a sphere of the radius from origin along direction; the first collider it touches.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = infinity, int layerMask = DefaultRaycastLayers);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit,
                           float maxDistance = infinity, int layerMask = DefaultRaycastLayers);
    // Colliders touching or inside the sphere.
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius,
                                                int layerMask = AllLayers);

    // The collision matrix: ignored layer pairs make no contacts and no reports.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Collide-all again, as at start-up.
    static void ResetLayerCollisionMatrix();

    // (0, -9.81, 0) by default.
    static Vector3 gravity();
    static void SetGravity(Vector3 value);

    // True by default: rays, casts and overlaps also find trigger colliders.
    static bool queriesHitTriggers;

    // Pushes transform changes made by code into the world now.
    static void SyncTransforms();
};

}  // namespace engine
