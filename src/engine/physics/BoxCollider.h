#pragma once
// An axis-aligned box in the collider's local space, centred on `center`.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    Vector3 center;
    Vector3 size{1.0f, 1.0f, 1.0f};

    void SetCenter(Vector3 value) { center = value; }
    void SetSize(Vector3 value) { size = value; }

  protected:
    detail::ShapeParams shapeParams() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 worldScale) const override;
};

}  // namespace engine
