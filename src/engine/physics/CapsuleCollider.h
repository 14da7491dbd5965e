#pragma once
// A capsule along a local axis (direction 0 = X, 1 = Y, 2 = Z); height is the whole length,
// caps included, and is never less than the diameter. The height is scaled by the world scale
// along that axis, the radius by the larger of the other two.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    void SetCenter(Vector3 value) { center = value; }
    void SetRadius(float value) { radius = value; }
    void SetHeight(float value) { height = value; }
    void SetDirection(int value) { direction = value; }

  protected:
    detail::ShapeParams shapeParams() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 worldScale) const override;
};

}  // namespace engine
