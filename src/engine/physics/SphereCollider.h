#pragma once
// A sphere; its radius is scaled by the largest axis of the world scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  public:
    Vector3 center;
    float radius = 0.5f;

    void SetCenter(Vector3 value) { center = value; }
    void SetRadius(float value) { radius = value; }

  protected:
    detail::ShapeParams shapeParams() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 worldScale) const override;
};

}  // namespace engine
