#pragma once
// MeshRenderer: draws its object's mesh (mesh()) with one material per submesh; a renderer
// that is disabled, not visible, or on an inactive object is not drawn.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
  public:
    std::vector<std::shared_ptr<Material>> materials;
    bool visible = true;

    // The first material, or nullptr.
    std::shared_ptr<Material> material() const;
    // Replaces the first material (adds it when there is none).
    void SetMaterial(std::shared_ptr<Material> value);

    // What is drawn: the MeshFilter's mesh on this object (nullptr without one).
    virtual std::shared_ptr<Mesh> mesh() const;
    // Enabled, visible and on an active object.
    bool isDrawn() const { return visible && isActiveAndEnabled(); }
};

}  // namespace engine
