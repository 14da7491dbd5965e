#pragma once
// What a ray or sphere cast found: the world point and surface normal of the hit, the distance
// along the cast, and the collider. For a sphere cast the point lies on the hit collider's
// surface and the distance is how far the sphere's centre travelled.

#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;

    // The hit collider's transform and attached rigidbody; nullptr when there is none.
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

}  // namespace engine
