// Content factories of the render state's components.

#include <nlohmann/json.hpp>

#include "engine/content/ContentFields.h"
#include "engine/content/EngineComponentTypes.h"
#include "engine/content/RenderContent.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// {"type": "MeshRenderer", "mesh": "box", "materials": [...], "visible": true}; the mesh goes
// to the object's MeshFilter (added when missing; kept when "mesh" is absent).
Component* MakeMeshRenderer(GameObject& object, const nlohmann::json& entry) {
    // The entry is read in full before the object is touched, so a refused entry adds neither a
    // MeshFilter nor a renderer.
    const ContentFields fields(entry);
    auto mesh = RenderContent::ReadMesh(fields, "mesh");
    std::vector<std::shared_ptr<Material>> materials;
    // The returned bool can be ignored: whenever ReadMaterials answers false it has called Fail on
    // these same fields, and the ok() check below catches that.
    RenderContent::ReadMaterials(fields, "materials", materials);
    const bool visible = fields.GetBool("visible", true);
    if (!fields.ok())
        return nullptr;
    // An existing filter is reused, so a "MeshFilter" entry placed before this one supplies the
    // mesh. If this entry has a "mesh" too, that one replaces it.
    auto* filter = object.GetComponent<MeshFilter>();
    if (filter == nullptr)
        filter = object.AddComponent<MeshFilter>();
    // Null here means the key was absent, since a bad mesh has already returned above. A mesh
    // given by name is shared: two renderers naming "box" end up with filters that point to the
    // same Mesh.
    if (mesh != nullptr)
        filter->mesh = std::move(mesh);
    auto* renderer = object.AddComponent<MeshRenderer>();
    renderer->materials = std::move(materials);
    renderer->visible = visible;
    return renderer;
}

// {"type": "MeshFilter", "mesh": "box"} alone, for objects drawn by something else.
Component* MakeMeshFilter(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    auto mesh = RenderContent::ReadMesh(fields, "mesh");
    if (!fields.ok())
        return nullptr;
    // Unlike MakeMeshRenderer, this adds a filter without looking for an existing one, and it
    // assigns the mesh even when it is null.
    auto* filter = object.AddComponent<MeshFilter>();
    filter->mesh = std::move(mesh);
    return filter;
}

// {"type": "SkinnedMeshRenderer", "mesh": ..., "blendShapeCount": 1, "materials": [...],
//  "blendShapeWeights": [0, ...]}: the mesh is the renderer's own copy, so its blend shapes
// belong to this renderer.
Component* MakeSkinnedMeshRenderer(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    auto mesh = RenderContent::ReadMesh(fields, "mesh");
    std::vector<std::shared_ptr<Material>> materials;
    RenderContent::ReadMaterials(fields, "materials", materials);
    const bool visible = fields.GetBool("visible", true);
    // Without the key the count comes from the mesh, or is 0 when there is no mesh. A given count
    // wins, even if it is lower than the mesh's own.
    const int blendShapeCount = fields.GetInt("blendShapeCount", mesh ? mesh->blendShapeCount : 0);
    const std::vector<float> weights = fields.GetFloatList("blendShapeWeights");
    if (blendShapeCount < 0)
        fields.Fail("blendShapeCount", "must be 0 or more");
    // The size is cast to int because an unsigned comparison would turn a negative count into a
    // huge one and let the weights pass. With a count of 2, two weights pass and three fail.
    if (static_cast<int>(weights.size()) > blendShapeCount)
        fields.Fail("blendShapeWeights", "has more weights than blend shapes");
    if (!fields.ok())
        return nullptr;
    // ReadMesh may return a mesh shared by name across the engine, and the next line writes to it.
    // Without the copy, the new count would show up in each object using that mesh. With no mesh
    // given, the renderer gets an empty one rather than null.
    auto own = mesh != nullptr ? std::make_shared<Mesh>(*mesh) : std::make_shared<Mesh>();
    own->blendShapeCount = blendShapeCount;
    auto* renderer = object.AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = std::move(own);
    renderer->materials = std::move(materials);
    renderer->visible = visible;
    // Weight i belongs to blend shape i. A list shorter than the count leaves the remaining shapes
    // as the component set them up.
    for (std::size_t i = 0; i < weights.size(); ++i)
        renderer->SetBlendShapeWeight(static_cast<int>(i), weights[i]);
    return renderer;
}

// {"type": "LineRenderer", "positions": [[x, y, z], ...], "startWidth": ..., "endWidth": ...,
// "startColor": [...], "endColor": [...], "useWorldSpace": true}
Component* MakeLineRenderer(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    // A throwaway instance, attached to no object, supplies the fallbacks. A default changed in
    // LineRenderer therefore reaches content that leaves the key out, with no second list to keep
    // in step. MakeParticleSystem and MakeCamera do the same with `d`.
    const LineRenderer defaults;
    const auto positions = fields.GetVector3List("positions");
    const float startWidth = fields.GetFloat("startWidth", defaults.startWidth);
    const float endWidth = fields.GetFloat("endWidth", defaults.endWidth);
    const Color startColor = fields.GetColor("startColor", defaults.startColor);
    const Color endColor = fields.GetColor("endColor", defaults.endColor);
    const bool useWorldSpace = fields.GetBool("useWorldSpace", defaults.useWorldSpace);
    if (!fields.ok())
        return nullptr;
    auto* line = object.AddComponent<LineRenderer>();
    line->SetPositions(positions);
    line->startWidth = startWidth;
    line->endWidth = endWidth;
    line->startColor = startColor;
    line->endColor = endColor;
    line->useWorldSpace = useWorldSpace;
    return line;
}

// {"type": "ParticleSystem", "duration": ..., "burstCount": ..., "startSpeed": ..., "startSize":
// ..., "startLifetime": ..., "startColor": [...], "playOnAwake": true, "loop": false}; absent keys
// keep the component's defaults.
Component* MakeParticleSystem(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    const ParticleSystem d;
    const float duration = fields.GetFloat("duration", d.duration);
    const int burstCount = fields.GetInt("burstCount", d.burstCount);
    const float startSpeed = fields.GetFloat("startSpeed", d.startSpeed);
    const float startSize = fields.GetFloat("startSize", d.startSize);
    const float startLifetime = fields.GetFloat("startLifetime", d.startLifetime);
    const Color startColor = fields.GetColor("startColor", d.startColor);
    const bool playOnAwake = fields.GetBool("playOnAwake", d.playOnAwake);
    const bool loop = fields.GetBool("loop", d.loop);
    if (burstCount < 0)
        fields.Fail("burstCount", "must be 0 or more");
    if (!fields.ok())
        return nullptr;
    auto* particles = object.AddComponent<ParticleSystem>();
    particles->duration = duration;
    particles->burstCount = burstCount;
    particles->startSpeed = startSpeed;
    particles->startSize = startSize;
    particles->startLifetime = startLifetime;
    particles->startColor = startColor;
    particles->playOnAwake = playOnAwake;
    particles->loop = loop;
    return particles;
}

// "cullingMask": a number, or a list of layer names.
Component* MakeCamera(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    const Camera d;
    const float fieldOfView = fields.GetFloat("fieldOfView", d.fieldOfView);
    const float nearClip = fields.GetFloat("nearClipPlane", d.nearClipPlane);
    const float farClip = fields.GetFloat("farClipPlane", d.farClipPlane);
    const float depth = fields.GetFloat("depth", d.depth);
    const Color background = fields.GetColor("backgroundColor", d.backgroundColor);
    int cullingMask = d.cullingMask;
    if (const nlohmann::json* mask = fields.Get("cullingMask"); mask != nullptr) {
        // A list starts from 0, not from the default mask, so just the named layers are drawn and
        // an empty list gives a mask of 0.
        if (mask->is_array()) {
            cullingMask = 0;
            for (const std::string& name : fields.GetStringList("cullingMask")) {
                // Names are looked up while the component is built, so the layers must have been
                // named by then. A negative result means unknown. Layer 10 sets bit 10, which is
                // 1024; the shift uses 1u so that layer 31 does not overflow a signed int.
                const int layer = LayerMask::NameToLayer(name);
                if (layer < 0)
                    fields.Fail("cullingMask", "names no layer '" + name + "'");
                else
                    cullingMask |= static_cast<int>(1u << layer);
            }
        } else {
            cullingMask = fields.GetInt("cullingMask", d.cullingMask);
        }
    }
    // The check uses the values in effect, defaults included, so giving just one of the two planes
    // can fail against the other's default. Equal planes fail too: near 0.3 with far 0.3 is
    // refused.
    if (!(nearClip > 0 && farClip > nearClip))
        fields.Fail("nearClipPlane", "must be above 0 and below farClipPlane");
    if (!fields.ok())
        return nullptr;
    auto* camera = object.AddComponent<Camera>();
    camera->fieldOfView = fieldOfView;
    camera->nearClipPlane = nearClip;
    camera->farClipPlane = farClip;
    camera->depth = depth;
    camera->cullingMask = cullingMask;
    camera->backgroundColor = background;
    return camera;
}

}  // namespace

// Registers the render factories by the "type" string of their entries, under the same contract as
// the physics ones: a component on success, nullptr with the object unchanged on a refused entry.
void AddRenderComponentTypes(const AddComponentType& add) {
    add("MeshRenderer", MakeMeshRenderer);
    add("MeshFilter", MakeMeshFilter);
    add("SkinnedMeshRenderer", MakeSkinnedMeshRenderer);
    add("LineRenderer", MakeLineRenderer);
    add("ParticleSystem", MakeParticleSystem);
    add("Camera", MakeCamera);
}

}  // namespace engine
