#pragma once
// SkinnedMeshRenderer: draws its own mesh (sharedMesh, no MeshFilter) blended by blend-shape
// weights (0..100 each, one per blend shape of the mesh).
//
// mesh() is what is drawn: sharedMesh itself while no shape with offsets has a weight, else a
// blended copy kept by the renderer and blended again only when a weight, sharedMesh or its
// revision changed since (blendCount() counts the blends), so a held weight costs nothing.

#include <cstdint>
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

    std::shared_ptr<Mesh> mesh() const override;
    int blendCount() const { return blendCount_; }

  private:
    bool Weighted() const;

    std::vector<float> weights_;
    // The blended copy and what it was blended from.
    mutable std::shared_ptr<Mesh> blended_;
    mutable std::weak_ptr<const Mesh> blendedFrom_;
    mutable std::uint64_t blendedRevision_ = 0;
    mutable bool weightsChanged_ = true;
    mutable int blendCount_ = 0;
};

}  // namespace engine
