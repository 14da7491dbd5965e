/*
 * Builds a Bullet sphere from the collider's radius and world scale, and reports its unscaled
 * fields as parameters.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace engine {

detail::ShapeParams SphereCollider::shapeParams() const {
    detail::ShapeParams params;
    params.center = center;
    params.radius = radius;
    return params;
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 worldScale) const {
    const float scale =
        std::max({std::abs(worldScale.x), std::abs(worldScale.y), std::abs(worldScale.z)});
    // Radius 0.5 under scale (1, -3, 2) gives 1.5; the floor keeps a zero scale from giving a zero
    // radius.
    return std::make_unique<btSphereShape>(std::max(std::abs(radius) * scale, 1e-4f));
}

}  // namespace engine
