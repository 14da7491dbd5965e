#pragma once
// Reading render state from content fields, for the engine's renderer types and for game
// factories that carry materials or meshes of their own.
//
//   material: {"name": "body", "shader": "toon",
//              "colors": {"_BaseColor": [r, g, b, a]}, "floats": {"_Smoothness": 0.2},
//              "vectors": {"_Wind": [x, y, z, w]}, "textures": {"_BaseMap": "cat/cat1"}}
//   mesh:     "box" (a primitive, shared by every renderer that names it), "cat/head" (the
//             file meshes/cat/head.json of the content folder, holding a mesh object, read once
//             per engine and shared the same way), or a mesh object of its own:
//             {"primitive": "sphere", "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...],
//              "blendShapeCount": 1}
//             or one put together from posed primitives, with blend shapes that pose some of
//             them anew (MeshAssembly; a pose's fields default to the part's own):
//             {"parts": [{"name": "ear", "primitive": "cone", "position": [x, y, z],
//                         "rotation": [x, y, z], "scale": [x, y, z], "uvRect": [u0, v0, u1, v1]}],
//              "blendShapes": [{"name": "folded", "poses": {"ear": {"rotation": [x, y, z]}}}]}

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFields.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderContent {
  public:
    // A new material each call (renderers never share what a template makes); nullptr after a
    // logged problem. `fields` reports the problems under `key`.
    static std::shared_ptr<Material> ReadMaterial(const nlohmann::json& value,
                                                  const ContentFields& fields,
                                                  std::string_view key);
    // Every entry of the array at key (an absent key gives none); false after a problem.
    static bool ReadMaterials(const ContentFields& fields, std::string_view key,
                              std::vector<std::shared_ptr<Material>>& out);
    // nullptr when absent or after a logged problem (see fields.ok()).
    static std::shared_ptr<Mesh> ReadMesh(const ContentFields& fields, std::string_view key);
    // The engine's shared copy of a primitive mesh; nullptr for an unknown name.
    static std::shared_ptr<Mesh> SharedPrimitive(std::string_view name);
    // The engine's shared copy of the mounted content folder's meshes/<name>.json; nullptr
    // (logged once) when there is none or it is not a mesh.
    static std::shared_ptr<Mesh> SharedMeshFile(std::string_view name);

  private:
    static std::shared_ptr<Mesh> ReadAssembly(const nlohmann::json& value,
                                              const ContentFields& fields, std::string_view key);
};

}  // namespace engine
