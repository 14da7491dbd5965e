#pragma once
// A triangle mesh for static geometry (ground, terrain pieces). It never joins a body's
// compound: under a Rigidbody it follows the transform but is not simulated. Rays and casts
// hit both faces of a triangle, so the winding of the mesh does not matter.

#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
  public:
    MeshCollider();
    ~MeshCollider() override;

    // Three indices per triangle; a mesh with out-of-range indices or a count not a multiple
    // of three is refused (logged, false) and the old mesh kept.
    bool SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& vertices() const;
    const std::vector<int>& triangles() const;

  protected:
    detail::ShapeParams shapeParams() const override;
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 worldScale) const override;

  private:
    std::uint64_t revision_ = 0;
    // Shared with the world's shapes, which may outlive a replaced mesh until the next sync.
    std::shared_ptr<const std::vector<Vector3>> vertices_;
    std::shared_ptr<const std::vector<int>> triangles_;
};

}  // namespace engine
