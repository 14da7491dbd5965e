#pragma once
// Reading render state from content fields, for the engine's renderer types and for game
// factories that carry materials or meshes of their own.
//
//   material: {"name": "body", "shader": "toon",
//              "colors": {"_BaseColor": [r, g, b, a]}, "floats": {"_Smoothness": 0.2},
//              "vectors": {"_Wind": [x, y, z, w]}, "textures": {"_BaseMap": "cat/cat1"}}
//   mesh:     "box" (a primitive, shared by every renderer that names it) or
//             {"primitive": "sphere", "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...],
//              "blendShapeCount": 1} (a mesh of its own)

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
};

}  // namespace engine
