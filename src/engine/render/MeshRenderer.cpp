/*
 * Gives access to the first material slot and finds the mesh through the object's MeshFilter,
 * looked up on each call so that a changed filter or mesh takes effect at once.
 */
#include "engine/render/MeshRenderer.h"

#include <utility>

#include "engine/render/MeshFilter.h"

namespace engine {

std::shared_ptr<Material> MeshRenderer::material() const {
    return materials.empty() ? nullptr : materials.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> value) {
    if (materials.empty())
        materials.push_back(std::move(value));
    else
        materials.front() = std::move(value);
}

std::shared_ptr<Mesh> MeshRenderer::mesh() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter != nullptr ? filter->mesh : nullptr;
}

}  // namespace engine
