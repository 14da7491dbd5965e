#pragma once
// SkinnedMeshRenderer: draws its own mesh (sharedMesh, no MeshFilter) blended by blend-shape
// weights (0..100 each, one per blend shape of the mesh).

#include <memory>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
  public:
    std::shared_ptr<Mesh> sharedMesh;

    // Refused (logged) when index is not a blend shape of sharedMesh.
    void SetBlendShapeWeight(int index, float weight);
    // 0 for a shape never set or not in the mesh.
    float GetBlendShapeWeight(int index) const;

    std::shared_ptr<Mesh> mesh() const override { return sharedMesh; }

  private:
    std::vector<float> weights_;
};

}  // namespace engine
