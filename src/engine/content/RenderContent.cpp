/*
 * Turns JSON descriptions of materials and meshes into Material and Mesh objects. ReadMesh is the
 * hub: a string goes to the shared primitives and then to the mesh files, while an object is built
 * into a new mesh, by ReadAssembly when it lists parts. A mesh file is itself read back through
 * ReadMesh, so files and inline objects take the same forms. Shared meshes are cached per engine
 * and must not be changed by those who receive them. Problems are reported with Fail on the
 * caller's ContentFields; since a null mesh can also mean an absent key, callers check ok()
 * afterwards.
 */
#include "engine/content/RenderContent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshAssembly.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Kept as an extension of the Engine, so both caches belong to one engine. std::less<> lets find()
// take a string_view without building a std::string first.
struct PrimitiveMeshes {
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> byName;
    // Meshes read from the content folder's meshes/, by name (null for one that failed).
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> files;
};

// Checks the whole map before the caller uses an entry of it. An empty object passes. `check` is a
// plain function pointer, so the lambdas passed in cannot capture anything.
bool IsMapOf(const nlohmann::json& value, bool (*check)(const nlohmann::json&)) {
    if (!value.is_object())
        return false;
    for (const auto& [key, item] : value.items()) {
        if (!check(item))
            return false;
    }
    return true;
}

// The name gets joined onto a directory path, so it has to be made of plain parts separated by
// '/'. "cat/head" passes; "/cat", "cat/", "cat//head" and "../cat" do not.
bool IsSafeMeshName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/' ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    // Walks the parts. For "cat/head" (size 8) the first part is [0, 3) and start becomes 4; the
    // second is [4, 8) and start becomes 9, which ends the loop. min() turns the npos of the last
    // search into the end of the name.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// {"position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z]}, each defaulting to `base`.
bool ReadPose(const nlohmann::json& value, const MeshAssembly::Pose& base,
              MeshAssembly::Pose& out) {
    if (!value.is_object())
        return false;
    const ContentFields pose(value);
    // Each field falls back on its own, so {"rotation": [...]} alone keeps the position and scale
    // of `base`.
    out.position = pose.GetVector3("position", base.position);
    out.rotation = pose.GetEuler("rotation", base.rotation);
    out.scale = pose.GetVector3("scale", base.scale);
    // This ok() covers just the local `pose`. The caller has to pass a failure on to its own
    // fields.
    return pose.ok();
}

}  // namespace

// Works in two passes: the parts are added first and their poses noted by name, then the blend
// shapes look those poses up. The first problem gives up the whole mesh.
std::shared_ptr<Mesh> RenderContent::ReadAssembly(const nlohmann::json& value,
                                                  const ContentFields& fields,
                                                  std::string_view key) {
    const std::string at(key);
    // operator[] on a const json does not insert a missing key, so "parts" must exist. ReadMesh
    // makes sure of that before calling.
    const nlohmann::json& parts = value["parts"];
    if (!parts.is_array() || parts.empty()) {
        fields.Fail(at + ".parts", "must be a list of {\"primitive\": ..., \"position\": ...}");
        return nullptr;
    }
    MeshAssembly assembly;
    std::map<std::string, MeshAssembly::Pose, std::less<>> poses;
    for (const nlohmann::json& entry : parts) {
        const ContentFields part(entry);
        const std::string name = part.GetString("name");
        auto primitive = Mesh::Primitive(part.GetString("primitive"));
        MeshAssembly::Pose pose;
        const Vector4 uvRect = part.GetVector4("uvRect", {0, 0, 1, 1});
        // Parts start from a default pose, `{}`; only blend shapes start from another part's pose.
        if (!entry.is_object() || primitive == nullptr || !ReadPose(entry, {}, pose) ||
            !part.ok()) {
            fields.Fail(at + ".parts",
                        "has a part without a known primitive or with a field "
                        "of the wrong shape");
            return nullptr;
        }
        // Unnamed parts are not noted, so any number of them may occur, but no blend shape can
        // pose them. emplace() answers false for a name already taken, which would leave a blend
        // shape with two parts to choose from.
        if (!name.empty() && !poses.emplace(name, pose).second) {
            fields.Fail(at + ".parts", "names the part '" + name + "' twice");
            return nullptr;
        }
        assembly.AddPart(name, *primitive, pose, uvRect);
    }
    const auto shapes = value.find("blendShapes");
    if (shapes != value.end()) {
        if (!shapes->is_array()) {
            fields.Fail(at + ".blendShapes", "must be a list of {\"name\": ..., \"poses\": {...}}");
            return nullptr;
        }
        for (const nlohmann::json& entry : *shapes) {
            // A non-object entry gets end() as a placeholder; the condition below tests
            // is_object() and end() before it dereferences shapePoses.
            const auto shapePoses = entry.is_object() ? entry.find("poses") : entry.end();
            if (!entry.is_object() || shapePoses == entry.end() || !shapePoses->is_object()) {
                fields.Fail(at + ".blendShapes",
                            "must be a list of {\"name\": ..., \"poses\": {...}}");
                return nullptr;
            }
            std::vector<std::pair<std::string, MeshAssembly::Pose>> targets;
            for (const auto& [partName, poseValue] : shapePoses->items()) {
                // The part's own pose is the base. If "ear" stands at [0, 1, 0] and the shape
                // gives it just a rotation, the target is still at [0, 1, 0] with the new
                // rotation.
                const auto own = poses.find(partName);
                MeshAssembly::Pose target;
                if (own == poses.end() || !ReadPose(poseValue, own->second, target)) {
                    fields.Fail(at + ".blendShapes",
                                "poses '" + partName + "', which is no part or not a pose");
                    return nullptr;
                }
                targets.emplace_back(partName, target);
            }
            // Required by the call but not read afterwards: each target name was found among the
            // parts above.
            std::string missing;
            assembly.AddBlendShape(ContentFields(entry).GetString("name"), targets, missing);
        }
    }
    return assembly.Build();
}

std::shared_ptr<Mesh> RenderContent::SharedMeshFile(std::string_view name) {
    Engine* engine = Engine::Current();
    const auto dir = ContentLibrary::MountedDirectory();
    // These cases return before the cache is touched, so they are not remembered. A name asked for
    // before a content folder is mounted can still load later.
    if (engine == nullptr || !dir || !IsSafeMeshName(name))
        return nullptr;
    auto& cache = engine->Extension<PrimitiveMeshes>().files;
    // The stored pointer may be null, which means that the file was tried before and failed.
    if (const auto found = cache.find(name); found != cache.end())
        return found->second;
    const std::filesystem::path file = *dir / "meshes" / (std::string(name) + ".json");
    std::shared_ptr<Mesh> mesh;
    std::ifstream in(file);
    if (in) {
        // With exceptions switched off, a syntax error comes back as a discarded value instead of
        // being thrown.
        nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
        if (document.is_discarded()) {
            Log::Errorf("{}: not JSON", file.string());
        } else {
            // The file's own problems are told with its name.
            const ContentContext where(file.string());
            // ReadMesh takes fields and a key, so the document is wrapped in an object under
            // "mesh".
            const nlohmann::json holder = {{"mesh", std::move(document)}};
            const ContentFields fields(holder);
            // A bare string would be legal for ReadMesh but is refused here. It would lead back
            // into this function, and a file holding its own name would recurse without end, since
            // the cache is filled only after reading.
            if (holder["mesh"].is_object())
                mesh = ReadMesh(fields, "mesh");
            else
                fields.Fail("mesh", "must be a mesh object");
        }
    }
    // A missing or broken file is remembered too, so it is told once.
    cache.emplace(std::string(name), mesh);
    return mesh;
}

std::shared_ptr<Mesh> RenderContent::SharedPrimitive(std::string_view name) {
    Engine* engine = Engine::Current();
    // Without an engine there is nowhere to keep the mesh, so each call makes a new one.
    if (engine == nullptr)
        return Mesh::Primitive(std::string(name));
    auto& cache = engine->Extension<PrimitiveMeshes>().byName;
    if (const auto found = cache.find(name); found != cache.end())
        return found->second;
    auto mesh = Mesh::Primitive(std::string(name));
    // An unknown name is not stored. ReadMesh probes with names that may turn out to be mesh
    // files, and those would otherwise fill this cache with nulls.
    if (mesh != nullptr)
        cache.emplace(std::string(name), mesh);
    return mesh;
}

// Handles the keys one by one and returns nullptr at the first problem, dropping what was built so
// far. Problems are reported under a joined key such as "materials.colors".
std::shared_ptr<Material> RenderContent::ReadMaterial(const nlohmann::json& value,
                                                      const ContentFields& fields,
                                                      std::string_view key) {
    if (!value.is_object()) {
        fields.Fail(key, "must hold materials {\"shader\": ..., \"colors\": {...}}");
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    for (const auto& [property, item] : value.items()) {
        const std::string at = std::string(key) + "." + property;
        if (property == "name" || property == "shader") {
            if (!item.is_string()) {
                fields.Fail(at, "must be a string");
                return nullptr;
            }
            (property == "name" ? material->name : material->shader) = item.get<std::string>();
        } else if (property == "colors") {
            // The map is checked in full first, so the second ToColor below can ignore its result.
            // "vectors" follows the same pattern.
            if (!IsMapOf(item, [](const nlohmann::json& v) {
                    Color c;
                    return ContentFields::ToColor(v, c);
                })) {
                fields.Fail(at, "must map property names to [r, g, b, a]");
                return nullptr;
            }
            for (const auto& [name, color] : item.items()) {
                Color c;
                ContentFields::ToColor(color, c);
                material->SetColor(name, c);
            }
        } else if (property == "floats") {
            if (!IsMapOf(item, [](const nlohmann::json& v) { return v.is_number(); })) {
                fields.Fail(at, "must map property names to numbers");
                return nullptr;
            }
            for (const auto& [name, number] : item.items())
                material->SetFloat(name, number.get<float>());
        } else if (property == "vectors") {
            if (!IsMapOf(item, [](const nlohmann::json& v) {
                    Vector4 out;
                    return ContentFields::ToVector4(v, out);
                })) {
                fields.Fail(at, "must map property names to [x, y, z, w]");
                return nullptr;
            }
            for (const auto& [name, vector] : item.items()) {
                Vector4 v;
                ContentFields::ToVector4(vector, v);
                material->SetVector(name, v);
            }
        } else if (property == "textures") {
            if (!IsMapOf(item, [](const nlohmann::json& v) { return v.is_string(); })) {
                fields.Fail(at, "must map property names to texture names");
                return nullptr;
            }
            for (const auto& [name, textureName] : item.items()) {
                auto texture = Resources::Load<Texture>(textureName.get<std::string>());
                // A missing texture leaves the property unset; the material is still usable.
                if (texture == nullptr)
                    Log::Warningf("{}: no texture named '{}' for {}", ContentContext::Where(),
                                  textureName.get<std::string>(), name);
                else
                    material->SetTexture(name, std::move(texture));
            }
        } else if (property != "comment") {
            // A misspelt key such as "color" fails the material instead of being passed over.
            fields.Fail(at, "is not a material key");
            return nullptr;
        }
    }
    return material;
}

// Materials are appended to `out` as they are read, so after a failure it may hold the earlier
// ones: if the third of three is bad, two are already there. Use `out` only when this returned
// true or fields.ok() holds.
bool RenderContent::ReadMaterials(const ContentFields& fields, std::string_view key,
                                  std::vector<std::shared_ptr<Material>>& out) {
    const nlohmann::json* list = fields.Get(key);
    if (list == nullptr)
        return true;
    if (!list->is_array()) {
        fields.Fail(key, "must be an array of materials");
        return false;
    }
    for (const nlohmann::json& entry : *list) {
        auto material = ReadMaterial(entry, fields, key);
        if (material == nullptr)
            return false;
        out.push_back(std::move(material));
    }
    return true;
}

std::shared_ptr<Mesh> RenderContent::ReadMesh(const ContentFields& fields, std::string_view key) {
    const nlohmann::json* value = fields.Get(key);
    if (value == nullptr)
        return nullptr;
    if (value->is_string()) {
        const std::string name = value->get<std::string>();
        // Primitives come first, so a file meshes/box.json cannot be reached by the name "box".
        auto mesh = SharedPrimitive(name);
        if (mesh == nullptr)
            mesh = SharedMeshFile(name);
        if (mesh == nullptr)
            fields.Fail(key,
                        "names no primitive (box, sphere, cylinder, capsule, plane, quad, "
                        "cone) and no readable mesh file meshes/" +
                            name + ".json");
        return mesh;
    }
    if (!value->is_object()) {
        fields.Fail(key, "must be a primitive name or {\"vertices\": ..., \"triangles\": ...}");
        return nullptr;
    }
    // `mesh` keeps its own record of problems, apart from the caller's `fields`. That is why each
    // !mesh.ok() below is followed by a Fail on `fields`.
    const ContentFields mesh(*value);
    if (mesh.Has("parts")) {
        if (mesh.Has("primitive") || mesh.Has("vertices")) {
            fields.Fail(key, "gives parts and also a primitive or vertices");
            return nullptr;
        }
        auto assembled = ReadAssembly(*value, fields, key);
        // A given count can raise the number of blend shapes but not lower it: with 2 shapes
        // listed, a count of 5 gives 5 and a count of 1 still gives 2.
        if (assembled != nullptr)
            assembled->blendShapeCount =
                std::max(assembled->blendShapeCount, mesh.GetInt("blendShapeCount", 0));
        // Checked even when the assembly succeeded, because a "blendShapeCount" of the wrong shape
        // shows up only in `mesh`.
        if (!mesh.ok()) {
            fields.Fail(key, "is not a mesh");
            return nullptr;
        }
        return assembled;
    }
    std::shared_ptr<Mesh> made;
    if (mesh.Has("primitive")) {
        // Made anew rather than taken from SharedPrimitive, because the lines below may overwrite
        // its vertices and blend shape count.
        made = Mesh::Primitive(mesh.GetString("primitive"));
        if (made == nullptr) {
            fields.Fail(key, "names no primitive");
            return nullptr;
        }
    } else {
        made = std::make_shared<Mesh>();
    }
    // Given vertices replace the primitive's geometry altogether. Its normals and uv were laid out
    // for the old vertices, so they are cleared. "triangles" are read only together with
    // "vertices"; without them a primitive keeps its own.
    if (mesh.Has("vertices")) {
        made->vertices = mesh.GetVector3List("vertices");
        made->normals.clear();
        made->uv.clear();
        made->triangles = mesh.GetIntList("triangles");
    }
    made->blendShapeCount = mesh.GetInt("blendShapeCount", made->blendShapeCount);
    if (!mesh.ok()) {
        fields.Fail(key, "is not a mesh");
        return nullptr;
    }
    // Taken after the vertices are final. With 3 vertices the legal indices are 0 to 2. A mesh
    // without triangles passes here, though MakeMeshCollider refuses one.
    const int count = made->vertexCount();
    if (made->triangles.size() % 3 != 0 || made->blendShapeCount < 0) {
        fields.Fail(key, "needs whole triangles and blendShapeCount >= 0");
        return nullptr;
    }
    for (int index : made->triangles) {
        if (index < 0 || index >= count) {
            fields.Fail(key, "has a triangle index outside its vertices");
            return nullptr;
        }
    }
    return made;
}

}  // namespace engine
