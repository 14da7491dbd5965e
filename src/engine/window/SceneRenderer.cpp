/*
 * Draws the world once per active camera. Draw() gathers the visible components, works out the
 * light and then runs DrawCamera() for each camera in depth order: opaque meshes, blended meshes,
 * lines, particles. Meshes go through the mesh program with buffers from the GPU cache. Lines and
 * particles are turned into world-space triangles on the CPU, collected in colorVertices_ and sent
 * by FlushColor(). The passes lean on GL state set by the one before, so their order matters.
 */
#include "engine/window/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/window/GlErrors.h"

namespace engine {

namespace {

// Must equal the size of uBendPoints and the loop bound in the vertex shader below.
constexpr int kMaxBendPoints = 8;
// Materials with alpha below this take the blended pass: 254/255, about 0.996, is already blended.
constexpr float kOpaque = 0.999f;
// Frames between sweeps of GL copies whose meshes and textures are gone.
constexpr int kCollectEvery = 300;

// Attribute locations match the constants in GpuResources. Bending comes before the outline push,
// so the hull follows the bent shape, and both act in world units. With a radius of 1.2, a point
// 0.6 away pushes with weight 0.5; several points add up, capped at length 1. The bend fades with
// local height: none at y = -0.5, half at 0, full at 0.5.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aOutline;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uUvOffset;
uniform float uWorldUv;
uniform float uOutline;
uniform int uBendCount;
uniform vec4 uBendPoints[8];
uniform float uBendRadius;
uniform float uBendStrength;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    if (uBendCount > 0) {
        // The top of the bush leans away from the tanks near it; its foot stays put.
        vec2 push = vec2(0.0);
        for (int i = 0; i < 8; ++i) {
            if (i >= uBendCount) break;
            vec2 away = world.xz - uBendPoints[i].xz;
            float dist = length(away);
            if (dist > 1e-4 && dist < uBendRadius)
                push += away / dist * (1.0 - dist / uBendRadius);
        }
        float len = length(push);
        if (len > 1.0) push /= len;
        world.xz += push * uBendStrength * clamp(aPosition.y + 0.5, 0.0, 1.0);
    }
    if (uOutline > 0.0 && dot(aOutline, aOutline) > 0.0)
        world.xyz += normalize(uNormalMatrix * aOutline) * uOutline;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    if (uWorldUv > 0.0) {
        // Box mapping: the texture laid on the world plane the surface faces most, so a
        // stretched box keeps its texture's size.
        vec3 n = abs(vNormal);
        vec2 plane = n.y >= max(n.x, n.z) ? world.xz : (n.x >= n.z ? world.zy : world.xy);
        vUv = plane * uWorldUv;
    }
    vUv += uUvOffset;
    gl_Position = uViewProjection * world;
}
)";

// The narrow smoothstep softens the edge between the two bands. Alpha comes from the base colour
// and map alone. With uLit at 0 the base is output directly, which the outline draw uses for its
// flat ink.
constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
uniform int uLit;
uniform vec4 uBaseColor;
uniform vec4 uShadeColor;
uniform sampler2D uBaseMap;
uniform sampler2D uShadeMap;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
    vec4 base = texture(uBaseMap, vUv) * uBaseColor;
    if (uLit == 0) {
        fragColor = base;
        return;
    }
    vec4 shade = texture(uShadeMap, vUv) * uShadeColor;
    // Two bands: lit where the surface faces the light, the shade colour elsewhere.
    float facing = dot(normalize(vNormal), uToLight);
    float lit = smoothstep(-0.03, 0.03, facing);
    fragColor = vec4(mix(shade.rgb, base.rgb, lit), base.a);
}
)";

// Positions arrive in world space already, so there is no model matrix.
constexpr const char* kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// For discs, uv 0..1 is mapped to -1..1 around the centre. Alpha is full up to radius 0.55 and
// gone at 1, so the quad's corners, at about 1.41, are discarded.
constexpr const char* kColorFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uDisc;
out vec4 fragColor;
void main() {
    float a = vColor.a;
    if (uDisc != 0)
        a *= 1.0 - smoothstep(0.55, 1.0, length(vUv * 2.0 - 1.0));
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Layer 5 tests the bit with value 32. The shift needs a layer from 0 to 31.
bool InMask(const Component& component, int mask) {
    const int layer = component.gameObject()->layer();
    return (mask & (1 << layer)) != 0;
}

// The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
// multiplies a normal's x by 0.5. GL reads the nine floats as columns, and the columns of the
// transposed inverse are the rows of the inverse. Lengths are not kept, so the shaders normalise.
std::array<float, 9> NormalMatrix(const Matrix4x4& model) {
    const Matrix4x4 inverse = model.inverse();
    // Upper 3x3 of the inverse transposed, column by column.
    return {inverse(0, 0), inverse(0, 1), inverse(0, 2), inverse(1, 0), inverse(1, 1),
            inverse(1, 2), inverse(2, 0), inverse(2, 1), inverse(2, 2)};
}

// A fixed direction per particle, spread over the upper half sphere and a little below.
Vector3 ParticleDirection(std::uint32_t seed) {
    // A xorshift step, its low 24 bits scaled to 0..1. A zero seed would stay zero for good, so
    // the caller must pass a nonzero one.
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<float>(seed & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    };
    // Height runs from -0.2 to 1, and the ring radius makes the vector unit length: y = 0.6 gives
    // 0.8. The max below keeps rounding near y = 1 from handing sqrt a negative number.
    const float y = next() * 1.2f - 0.2f;
    const float angle = next() * 2.0f * Mathf::PI;
    const float ring = std::sqrt(std::max(0.0f, 1.0f - y * y));
    return {ring * std::cos(angle), y, ring * std::sin(angle)};
}

}  // namespace

// Must succeed before Draw() is called. If a program fails to build, no buffers are created and
// error comes from Build().
bool SceneRenderer::Init(std::string& error) {
    if (!meshProgram_.Build(kMeshVertex, kMeshFragment, error) ||
        !colorProgram_.Build(kColorVertex, kColorFragment, error))
        return false;
    meshProgram_.Use();
    // Sampler units belong to the program object, so setting them once is enough, but the program
    // has to be in use. They match the units BindMaterial() binds to.
    glUniform1i(meshProgram_.Uniform("uBaseMap"), 0);
    glUniform1i(meshProgram_.Uniform("uShadeMap"), 1);

    glGenVertexArrays(1, &colorVao_);
    glGenBuffers(1, &colorBuffer_);
    glBindVertexArray(colorVao_);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
    // Nine floats per vertex: position, uv at byte 12, colour at byte 20. The attribute numbers
    // match the locations in the colour vertex shader.
    const GLsizei stride = sizeof(ColorVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

// Sorts components into lists by type, each into one list at most. Layers are not looked at here,
// because each camera has its own mask; the draw methods test them.
void SceneRenderer::Collect(Visible& visible) const {
    detail::VisitComponents(false, [&visible](Component* component) {
        if (auto* mesh = dynamic_cast<MeshRenderer*>(component)) {
            if (mesh->isDrawn())
                visible.meshes.push_back(mesh);
        } else if (auto* line = dynamic_cast<LineRenderer*>(component)) {
            // DrawLines() divides by the point count minus one, so it relies on at least two
            // points.
            if (line->isActiveAndEnabled() && line->positionCount() >= 2)
                visible.lines.push_back(line);
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(component)) {
            if (particles->isActiveAndEnabled() && particles->particleCount() > 0)
                visible.particles.push_back(particles);
        } else if (auto* camera = dynamic_cast<Camera*>(component)) {
            if (camera->isActiveAndEnabled())
                visible.cameras.push_back(camera);
        }
        return true;
    });
    // Lower depth draws first, so higher ones land on top. The stable sort keeps cameras of equal
    // depth in the order they were visited.
    std::stable_sort(visible.cameras.begin(), visible.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void SceneRenderer::Draw(int width, int height, RenderStats& stats) {
    glViewport(0, 0, width, height);
    // glClear obeys both the scissor box and the depth mask, so state left by earlier drawing has
    // to be undone before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    Visible visible;
    Collect(visible);
    // With no camera nothing below would clear the buffers, and the canvas would be drawn over
    // leftovers.
    if (visible.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const GameObject* light = GameObject::Find("Directional Light");
    // Forward is the way the light travels; the shader wants the direction towards the light,
    // hence the negation below. Without such an object a fixed tilted direction is used.
    const Vector3 shine = light != nullptr ? light->transform()->forward()
                                           : Quaternion::Euler(50, -30, 0) * Vector3::forward;
    lightDirection_ = (-shine).normalized();

    bool first = true;
    for (const Camera* camera : visible.cameras) {
        const Color background = camera->backgroundColor;
        glClearColor(background.r, background.g, background.b, 1.0f);
        glDepthMask(GL_TRUE);
        // Later cameras keep the colours drawn so far and clear depth alone, so their geometry
        // covers the earlier image whatever its distance. Their background colour therefore has no
        // effect.
        glClear(first ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
        first = false;
        DrawCamera(*camera, visible, stats);
        ++stats.cameras;
    }
    CheckGlErrors("scene", stats);
    // First runs on frame 300, after drawing, when no mesh pointer from the cache is in use.
    if (++frames_ % kCollectEvery == 0)
        gpu_.Collect();
}

// Expects lightDirection_ to be set and the depth buffer cleared. Leaves depth writes on, and
// blending and culling off.
void SceneRenderer::DrawCamera(const Camera& camera, const Visible& visible, RenderStats& stats) {
    // Kept in a member because FlushColor() needs it again for lines and particles.
    viewProjection_ = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const Matrix4x4 view = camera.worldToCameraMatrix();
    const int mask = camera.cullingMask;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Front faces wind clockwise in the engine's left-handed space, and stay so on screen.
    glFrontFace(GL_CW);

    meshProgram_.Use();
    glUniformMatrix4fv(meshProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                       viewProjection_.m.data());
    glUniform3f(meshProgram_.Uniform("uToLight"), lightDirection_.x, lightDirection_.y,
                lightDirection_.z);

    struct Blended {
        const MeshRenderer* renderer;
        Matrix4x4 model;
        float depth;
    };
    std::vector<Blended> blended;
    glDisable(GL_BLEND);
    for (const MeshRenderer* renderer : visible.meshes) {
        if (!InMask(*renderer, mask))
            continue;
        const std::shared_ptr<Material> material = renderer->material();
        const Matrix4x4 model = renderer->transform()->localToWorldMatrix();
        // A mesh without a material counts as opaque and gets the fallback in DrawMesh().
        if (material != nullptr && material->color().a < kOpaque) {
            const Vector3 at = view.MultiplyPoint3x4(renderer->transform()->position());
            blended.push_back({renderer, model, at.z});
            continue;
        }
        DrawMesh(*renderer, model, false, stats);
    }
    CheckGlErrors("opaque meshes", stats);

    // Blended meshes are ordered whole, by the view-space z of their origin, larger first: 9
    // before 4. Triangles within one mesh keep their index order.
    std::sort(blended.begin(), blended.end(),
              [](const Blended& a, const Blended& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: 0.5 drawn over 1.0 stays 1.0, where
    // the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the opaque depth but do not write their own, so
    // one cannot cut out another drawn after it.
    glDepthMask(GL_FALSE);
    for (const Blended& item : blended)
        DrawMesh(*item.renderer, item.model, true, stats);
    CheckGlErrors("blended meshes", stats);

    // Ribbons and particle quads are built without regard to winding, so culling could drop some
    // of them.
    glDisable(GL_CULL_FACE);
    DrawLines(visible.lines, mask, camera.transform()->position(), stats);
    CheckGlErrors("lines", stats);
    DrawParticles(visible.particles, mask, camera.transform()->right(), camera.transform()->up(),
                  stats);
    CheckGlErrors("particles", stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Needs the mesh program in use. Each uniform that differs between materials is set on each call,
// apart from the bend details, which the shader ignores when the count is 0.
void SceneRenderer::BindMaterial(const Material& material) {
    const Color base = material.color();
    // Without a shade colour the base is darkened to three quarters: 0.8 becomes 0.6.
    const Color shade =
        material.HasColor("_1st_ShadeColor") ? material.GetColor("_1st_ShadeColor") : base * 0.75f;
    glUniform4f(meshProgram_.Uniform("uBaseColor"), base.r, base.g, base.b, base.a);
    glUniform4f(meshProgram_.Uniform("uShadeColor"), shade.r, shade.g, shade.b, base.a);
    const std::shared_ptr<Texture> baseMap = material.GetTexture("_BaseMap");
    const std::shared_ptr<Texture> shadeMap =
        material.HasTexture("_1st_ShadeMap") ? material.GetTexture("_1st_ShadeMap") : baseMap;
    // The unit is chosen before gpu_.Texture() because that call may upload, which binds the
    // texture to the active unit. Asking for the base map while unit 1 was active could replace
    // the shade map there. Unit 0 is left active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpu_.Texture(shadeMap));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu_.Texture(baseMap));

    const bool lit = material.shader != "unlit";
    glUniform1i(meshProgram_.Uniform("uLit"), lit ? 1 : 0);
    const float scroll =
        material.shader == "toonScroll" ? material.GetFloat("_Speed") * kBeltScroll : 0.0f;
    glUniform2f(meshProgram_.Uniform("uUvOffset"), 0.0f, scroll);
    // Zero keeps the mesh's own uvs; above zero it is the texture repeats per world unit.
    glUniform1f(meshProgram_.Uniform("uWorldUv"),
                material.HasFloat("_WorldUv") ? material.GetFloat("_WorldUv") : 0.0f);

    int bendCount = 0;
    if (material.shader == "bush") {
        const std::vector<Vector4> points = Shader::GetGlobalVectorArray("_Positions");
        const int declared = static_cast<int>(Shader::GetGlobalFloat("_PositionArray"));
        // The smallest of the shader limit, the points present and the declared count. With 8
        // points and 3 declared, 3 are used; a declared count of 0 or less means no such limit.
        bendCount = std::min({kMaxBendPoints, static_cast<int>(points.size()),
                              declared > 0 ? declared : kMaxBendPoints});
        // Unused slots stay zero, so the full array can be uploaded whatever the count.
        std::array<float, kMaxBendPoints * 4> packed{};
        for (int i = 0; i < bendCount; ++i) {
            const Vector4 p = points[static_cast<std::size_t>(i)];
            packed[static_cast<std::size_t>(i) * 4] = p.x;
            packed[static_cast<std::size_t>(i) * 4 + 1] = p.y;
            packed[static_cast<std::size_t>(i) * 4 + 2] = p.z;
            packed[static_cast<std::size_t>(i) * 4 + 3] = p.w;
        }
        glUniform4fv(meshProgram_.Uniform("uBendPoints"), kMaxBendPoints, packed.data());
        glUniform1f(meshProgram_.Uniform("uBendRadius"),
                    material.HasFloat("_BendRadius") ? material.GetFloat("_BendRadius") : 1.2f);
        glUniform1f(meshProgram_.Uniform("uBendStrength"), material.HasFloat("_BendStrength")
                                                               ? material.GetFloat("_BendStrength")
                                                               : 0.35f);
    }
    // Set outside the branch so that a mesh drawn after a bush goes back to 0 and does not bend.
    glUniform1i(meshProgram_.Uniform("uBendCount"), bendCount);
}

// Draws the mesh, then its outline for opaque toon materials. The mesh program must be in use with
// the camera and light uniforms set; a mesh with nothing to draw is skipped and not counted.
void SceneRenderer::DrawMesh(const MeshRenderer& renderer, const Matrix4x4& model,
                             bool transparentPass, RenderStats& stats) {
    const GpuMesh* mesh = gpu_.Mesh(renderer.mesh());
    const std::shared_ptr<Material> material = renderer.material();
    if (mesh == nullptr)
        return;
    static const Material fallback("toon");
    const Material& look = material != nullptr ? *material : fallback;

    glUniformMatrix4fv(meshProgram_.Uniform("uModel"), 1, GL_FALSE, model.m.data());
    const std::array<float, 9> normal = NormalMatrix(model);
    glUniformMatrix3fv(meshProgram_.Uniform("uNormalMatrix"), 1, GL_FALSE, normal.data());
    BindMaterial(look);
    // The previous mesh's outline may have left this at kOutlineWidth, which would inflate this
    // one.
    glUniform1f(meshProgram_.Uniform("uOutline"), 0.0f);
    glBindVertexArray(mesh->vao);
    glCullFace(GL_BACK);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.meshes;
    ++stats.drawCalls;

    const bool outlined =
        !transparentPass && (look.shader == "toon" || look.shader == "toonScroll");
    if (!outlined)
        return;
    // The inverted hull: the mesh pushed out along its normals, only its far side drawn, dark.
    const Color base = look.color();
    // The ink is a dark tint of the base: (0.8, 0.5, 0.2) gives (0.2, 0.11, 0.056).
    const Color ink{base.r * 0.25f, base.g * 0.22f, base.b * 0.28f, 1.0f};
    // The model and normal matrices carry over from the first draw. What is overwritten from here
    // on is set again for the next mesh by BindMaterial() and the uOutline reset.
    glUniform1i(meshProgram_.Uniform("uLit"), 0);
    glUniform4f(meshProgram_.Uniform("uBaseColor"), ink.r, ink.g, ink.b, ink.a);
    glActiveTexture(GL_TEXTURE0);
    // White keeps the ink colour from being multiplied by the base map.
    glBindTexture(GL_TEXTURE_2D, gpu_.white());
    glUniform1f(meshProgram_.Uniform("uOutline"), kOutlineWidth);
    // With front faces culled, the hull's far side lies behind the mesh already in the depth
    // buffer, so it shows just as a rim beyond the silhouette.
    glCullFace(GL_FRONT);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glCullFace(GL_BACK);
    ++stats.outlines;
    ++stats.drawCalls;
}

// Builds a ribbon turned towards the eye for each line, so the vertices have to be made anew for
// each camera. All lines go out in one draw call.
void SceneRenderer::DrawLines(const std::vector<LineRenderer*>& lines, int mask, Vector3 eye,
                              RenderStats& stats) {
    colorVertices_.clear();
    for (const LineRenderer* line : lines) {
        if (!InMask(*line, mask))
            continue;
        const std::vector<Vector3>& local = line->positions();
        std::vector<Vector3> points(local.size());
        const Transform* t = line->transform();
        for (std::size_t i = 0; i < local.size(); ++i)
            points[i] = line->useWorldSpace ? local[i] : t->TransformPoint(local[i]);
        const std::size_t n = points.size();
        // The direction at a point runs from its previous to its next neighbour, or along the
        // single segment at the ends. Two segments therefore share the same side at their common
        // point and join without a gap. If the points coincide or the line runs straight at the
        // eye, the side is zero and the ribbon narrows to nothing there.
        auto sideAt = [&](std::size_t i) {
            const Vector3 along = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
            const Vector3 side = Vector3::Cross(along, eye - points[i]);
            return side.sqrMagnitude() > 1e-12f ? side.normalized() : Vector3::zero;
        };
        // Colour and width vary by point index, not by distance: with 5 points, segment 1 runs
        // from 0.25 to 0.5.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const float t0 = static_cast<float>(i) / static_cast<float>(n - 1);
            const float t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            const Color c0 = Color::Lerp(line->startColor, line->endColor, t0);
            const Color c1 = Color::Lerp(line->startColor, line->endColor, t1);
            const Vector3 s0 =
                sideAt(i) * (Mathf::Lerp(line->startWidth, line->endWidth, t0) * 0.5f);
            const Vector3 s1 =
                sideAt(i + 1) * (Mathf::Lerp(line->startWidth, line->endWidth, t1) * 0.5f);
            // Each side is already scaled to half the width, so a to b spans the full width at
            // this point, and d to c at the next.
            const Vector3 a = points[i] - s0, b = points[i] + s0;
            const Vector3 c = points[i + 1] + s1, d = points[i + 1] - s1;
            const ColorVertex va{a.x, a.y, a.z, 0.5f, 0.5f, c0.r, c0.g, c0.b, c0.a};
            const ColorVertex vb{b.x, b.y, b.z, 0.5f, 0.5f, c0.r, c0.g, c0.b, c0.a};
            const ColorVertex vc{c.x, c.y, c.z, 0.5f, 0.5f, c1.r, c1.g, c1.b, c1.a};
            const ColorVertex vd{d.x, d.y, d.z, 0.5f, 0.5f, c1.r, c1.g, c1.b, c1.a};
            colorVertices_.insert(colorVertices_.end(), {va, vb, vc, va, vc, vd});
        }
        ++stats.lines;
    }
    FlushColor(stats, false);
}

// No particle state is stored: position, size and fade follow from the system's time, burst number
// and particle index, so a repeated draw at the same time gives the same picture.
void SceneRenderer::DrawParticles(const std::vector<ParticleSystem*>& systems, int mask,
                                  Vector3 right, Vector3 up, RenderStats& stats) {
    colorVertices_.clear();
    for (const ParticleSystem* system : systems) {
        if (!InMask(*system, mask) || system->startLifetime <= 0.0f)
            continue;
        const Vector3 origin = system->transform()->position();
        const float time = system->time();
        const bool repeats = system->loop && system->duration > 0.0f;
        // Bursts at k * duration that are still alive (only burst 0 without repeats).
        const int last = repeats ? static_cast<int>(std::floor(time / system->duration)) : 0;
        // The oldest burst still alive. With time 5.5, lifetime 2 and duration 1 this is
        // floor(3.5) + 1 = 4, and last is 5, with ages 1.5 and 0.5; burst 3, at age 2.5, is over.
        const int first =
            repeats ? std::max(0, static_cast<int>(std::floor((time - system->startLifetime) /
                                                              system->duration)) +
                                      1)
                    : 0;
        // The address gives each system its own pattern, steady for as long as the object lives.
        // The shift drops low bits that alignment tends to leave the same.
        const auto seedBase =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(system) >> 4);
        for (int burst = first; burst <= last; ++burst) {
            const float age =
                time - (repeats ? static_cast<float>(burst) * system->duration : 0.0f);
            // Ends a burst that does not repeat, and catches rounding at the edges of the range
            // above.
            if (age < 0.0f || age >= system->startLifetime)
                continue;
            // Runs from 0 to 1. With speed 4 and lifetime 2, a particle has travelled 3 at age 1
            // and 4 at age 2.
            const float life = age / system->startLifetime;
            // Fast at first, slowing as it fades.
            const float travel = system->startSpeed * age * (1.0f - 0.5f * life);
            // Half the quad's edge, as the corners lie this far to either side of the centre. The
            // quad shrinks to half its start size by the end.
            const float size = system->startSize * (1.0f - 0.5f * life) * 0.5f;
            Color color = system->startColor;
            color.a *= 1.0f - life;
            for (int i = 0; i < system->burstCount; ++i) {
                // The multipliers spread neighbouring bursts and particles over different seeds.
                // The final OR keeps the seed from being zero, where ParticleDirection() would
                // give the same direction each time.
                const std::uint32_t seed = (seedBase ^ (static_cast<std::uint32_t>(burst) * 7919u) ^
                                            (static_cast<std::uint32_t>(i) * 104729u)) |
                                           1u;
                const Vector3 p = origin + ParticleDirection(seed) * travel;
                const Vector3 r = right * size, u = up * size;
                // Corners follow the camera's right and up, so the quad faces the view. Their uvs
                // run from 0 to 1 for the disc fade in the shader.
                const Vector3 a = p - r - u, b = p - r + u, c = p + r + u, d = p + r - u;
                const ColorVertex va{a.x, a.y, a.z, 0, 0, color.r, color.g, color.b, color.a};
                const ColorVertex vb{b.x, b.y, b.z, 0, 1, color.r, color.g, color.b, color.a};
                const ColorVertex vc{c.x, c.y, c.z, 1, 1, color.r, color.g, color.b, color.a};
                const ColorVertex vd{d.x, d.y, d.z, 1, 0, color.r, color.g, color.b, color.a};
                colorVertices_.insert(colorVertices_.end(), {va, vb, vc, va, vc, vd});
                ++stats.particles;
            }
        }
    }
    FlushColor(stats, true);
}

// Sends the collected triangles in one call and empties the list. It leaves the colour program in
// use and depth writes off; DrawCamera() restores the mask and selects the mesh program again for
// the next camera.
void SceneRenderer::FlushColor(RenderStats& stats, bool disc) {
    // GL state and the draw call count stay as they were when there is nothing to send.
    if (colorVertices_.empty())
        return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    colorProgram_.Use();
    glUniformMatrix4fv(colorProgram_.Uniform("uViewProjection"), 1, GL_FALSE,
                       viewProjection_.m.data());
    glUniform1i(colorProgram_.Uniform("uDisc"), disc ? 1 : 0);
    glBindVertexArray(colorVao_);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
    // The whole store is specified anew, so lines and particles can share one buffer within a
    // frame without overwriting data a queued draw still reads.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(colorVertices_.size() * sizeof(ColorVertex)),
                 colorVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(colorVertices_.size()));
    glBindVertexArray(0);
    ++stats.drawCalls;
    colorVertices_.clear();
}

}  // namespace engine
