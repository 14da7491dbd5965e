#include "engine/content/RenderContent.h"

#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

struct PrimitiveMeshes {
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> byName;
};

bool IsMapOf(const nlohmann::json& value, bool (*check)(const nlohmann::json&)) {
    if (!value.is_object())
        return false;
    for (const auto& [key, item] : value.items()) {
        if (!check(item))
            return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<Mesh> RenderContent::SharedPrimitive(std::string_view name) {
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        return Mesh::Primitive(std::string(name));
    auto& cache = engine->Extension<PrimitiveMeshes>().byName;
    if (const auto found = cache.find(name); found != cache.end())
        return found->second;
    auto mesh = Mesh::Primitive(std::string(name));
    if (mesh != nullptr)
        cache.emplace(std::string(name), mesh);
    return mesh;
}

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
            fields.Fail(at, "is not a material key");
            return nullptr;
        }
    }
    return material;
}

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
        auto mesh = SharedPrimitive(value->get<std::string>());
        if (mesh == nullptr)
            fields.Fail(key,
                        "names no primitive (box, sphere, cylinder, capsule, plane, quad, cone)");
        return mesh;
    }
    if (!value->is_object()) {
        fields.Fail(key, "must be a primitive name or {\"vertices\": ..., \"triangles\": ...}");
        return nullptr;
    }
    const ContentFields mesh(*value);
    std::shared_ptr<Mesh> made;
    if (mesh.Has("primitive")) {
        made = Mesh::Primitive(mesh.GetString("primitive"));
        if (made == nullptr) {
            fields.Fail(key, "names no primitive");
            return nullptr;
        }
    } else {
        made = std::make_shared<Mesh>();
    }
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
