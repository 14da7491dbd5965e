/*
 * Holds blend-shape weights and turns them into the mesh to draw. SetBlendShapeWeight marks a
 * change, and the next mesh() call that finds a weight in use blends again into blended_.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <cstddef>

#include "engine/core/Log.h"

namespace engine {

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    const int count = sharedMesh != nullptr ? sharedMesh->blendShapeCount : 0;
    if (index < 0 || index >= count) {
        Log::Errorf("blend shape {} is not in the mesh of {} ({} shapes)", index, name(), count);
        return;
    }
    // Weights grow to the declared shape count, with new ones at 0, and are kept when sharedMesh
    // is replaced.
    if (weights_.size() < static_cast<std::size_t>(count))
        weights_.resize(static_cast<std::size_t>(count), 0.0f);
    float& held = weights_[static_cast<std::size_t>(index)];
    if (held != weight)
        weightsChanged_ = true;
    held = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    const int count = sharedMesh != nullptr ? sharedMesh->blendShapeCount : 0;
    if (index < 0 || index >= count || static_cast<std::size_t>(index) >= weights_.size())
        return 0.0f;
    return weights_[static_cast<std::size_t>(index)];
}

// Needs a sharedMesh; mesh() checks for one first. Only shapes with data count, so a weight on a
// merely declared shape causes no blend.
bool SkinnedMeshRenderer::Weighted() const {
    const std::size_t shapes = sharedMesh->blendShapes.size();
    for (std::size_t i = 0; i < shapes && i < weights_.size(); ++i) {
        if (weights_[i] != 0.0f)
            return true;
    }
    return false;
}

std::shared_ptr<Mesh> SkinnedMeshRenderer::mesh() const {
    if (sharedMesh == nullptr || !Weighted())
        return sharedMesh;
    if (blended_ == nullptr)
        blended_ = std::make_shared<Mesh>();
    // If the source mesh is gone, lock() gives null, which also differs from sharedMesh and forces
    // a blend.
    if (weightsChanged_ || blendedFrom_.lock() != sharedMesh ||
        blendedRevision_ != sharedMesh->revision) {
        sharedMesh->Blend(weights_, *blended_);
        blendedFrom_ = sharedMesh;
        blendedRevision_ = sharedMesh->revision;
        weightsChanged_ = false;
        ++blendCount_;
    }
    return blended_;
}

}  // namespace engine
