#pragma once
// MeshAssembly: one mesh put together from parts (other meshes, each placed by a pose), with
// blend shapes that give some of the parts another pose. A shape's offsets are where each of
// its parts' vertices (and normals) are in the other pose less where they are in the part's
// own, so blending it moves those parts rigidly at weight 100 and part of the way between.
//
//   MeshAssembly head;
//   head.AddPart("skull", *Mesh::Primitive("sphere"), {});
//   head.AddPart("earL", *Mesh::Primitive("cone"), {{-0.2f, 0.4f, 0}, tilt, {0.3f, 0.35f, 0.1f}});
//   head.AddBlendShape("earsFolded", {{"earL", folded}}, missing);
//   std::shared_ptr<Mesh> mesh = head.Build();

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshAssembly {
  public:
    struct Pose {
        Vector3 position = Vector3::zero;
        Quaternion rotation = Quaternion::identity;
        Vector3 scale = Vector3::one;
    };

    // The part's texture coordinates are squeezed into uvRect (x, y the lower left corner,
    // z, w the upper right), so parts can share one texture.
    void AddPart(std::string name, const Mesh& part, const Pose& pose,
                 Vector4 uvRect = {0, 0, 1, 1});
    // False, and `missing` names the part, when a pose is for no part; nothing is added then.
    bool AddBlendShape(std::string name, const std::vector<std::pair<std::string, Pose>>& poses,
                       std::string& missing);
    // The mesh so far, its shapes counted in blendShapeCount.
    std::shared_ptr<Mesh> Build() const;

  private:
    struct Part {
        std::string name;
        std::size_t first = 0;
        std::vector<Vector3> vertices;  // in the part's own space
        std::vector<Vector3> normals;
    };

    Mesh mesh_;
    std::vector<Part> parts_;
};

}  // namespace engine
