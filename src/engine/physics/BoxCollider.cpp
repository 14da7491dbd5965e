/*
 * Supplies the box's settings for change detection and builds a Bullet box from them at a given
 * world scale.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "engine/physics/BulletMath.h"

namespace engine {

detail::ShapeParams BoxCollider::shapeParams() const {
    detail::ShapeParams params;
    params.center = center;
    params.size = size;
    return params;
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 worldScale) const {
    // Bullet takes half extents; the absolute values keep them non-negative under a mirroring
    // scale.
    const Vector3 half{std::abs(size.x * worldScale.x) * 0.5f,
                       std::abs(size.y * worldScale.y) * 0.5f,
                       std::abs(size.z * worldScale.z) * 0.5f};
    auto shape = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet rounds a box's edges by its margin; keep that small against thin boxes.
    const float smallest = std::min({half.x, half.y, half.z});
    // A smallest half extent of 0.5 gives the cap of 0.04, 0.05 gives 0.01, and a flat box gets
    // 0.0001.
    shape->setMargin(std::min(0.04f, std::max(smallest * 0.2f, 1e-4f)));
    return shape;
}

}  // namespace engine
