/*
 * Supplies the capsule's settings for change detection and builds the Bullet capsule for its axis,
 * with the world scale worked into radius and length.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace engine {

detail::ShapeParams CapsuleCollider::shapeParams() const {
    detail::ShapeParams params;
    params.center = center;
    params.radius = radius;
    params.height = height;
    params.direction = direction;
    return params;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 worldScale) const {
    // Clamped because it also indexes scale below.
    const int axis = std::clamp(direction, 0, 2);
    const Vector3 scale{std::abs(worldScale.x), std::abs(worldScale.y), std::abs(worldScale.z)};
    const float across = axis == 0   ? std::max(scale.y, scale.z)
                         : axis == 1 ? std::max(scale.x, scale.z)
                                     : std::max(scale.x, scale.y);
    const float r = std::max(std::abs(radius) * across, 1e-4f);
    // With radius 0.5, height 2, axis Y and scale (1, 2, 3), r is 1.5 and length is max(4, 3) = 4,
    // which leaves 1 between the cap centres. The lower bound of 2 * r keeps that part from going
    // negative.
    const float length = std::max(std::abs(height) * scale[axis], 2.0f * r);
    // Bullet's capsule height is the part between the two cap centres.
    const float between = length - 2.0f * r;
    if (axis == 0)
        return std::make_unique<btCapsuleShapeX>(r, between);
    if (axis == 2)
        return std::make_unique<btCapsuleShapeZ>(r, between);
    return std::make_unique<btCapsuleShape>(r, between);
}

}  // namespace engine
