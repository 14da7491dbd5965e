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
    if (weights_.size() < static_cast<std::size_t>(count))
        weights_.resize(static_cast<std::size_t>(count), 0.0f);
    weights_[static_cast<std::size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    const int count = sharedMesh != nullptr ? sharedMesh->blendShapeCount : 0;
    if (index < 0 || index >= count || static_cast<std::size_t>(index) >= weights_.size())
        return 0.0f;
    return weights_[static_cast<std::size_t>(index)];
}

}  // namespace engine
