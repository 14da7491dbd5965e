#pragma once
// SceneRenderer: draws the scene through each enabled camera, lowest depth first (the first
// clears to its background colour): mesh renderers with the toon pair ("_BaseColor" and
// "_1st_ShadeColor" over "_BaseMap" and "_1st_ShadeMap", two bands of light from the object
// named "Directional Light") and an inverted-hull outline, "unlit" materials flat, the
// "toonScroll" belt moved along its texture by "_Speed", the "bush" material bent away from the
// global "_Positions"; a material with "_WorldUv" lays its texture on the world instead of
// the mesh's uv ("_WorldUv" copies per unit, on the axis plane each face is most turned to);
// then line renderers as strips that face the camera, then particles as
// soft billboards simulated from each system's time and start values. Materials whose
// "_BaseColor" is not opaque are blended after the opaque ones, farthest first, without outline.

#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/window/GlProgram.h"
#include "engine/window/GpuResources.h"
#include "engine/window/RenderStats.h"

namespace engine {

class Camera;
class LineRenderer;
class Material;
class MeshRenderer;
class ParticleSystem;

class SceneRenderer {
  public:
    explicit SceneRenderer(GpuResources& gpu) : gpu_(gpu) {}

    // World units the outline stands out from the surface.
    static constexpr float kOutlineWidth = 0.012f;
    // Texture lengths the belt moves per unit of "_Speed".
    static constexpr float kBeltScroll = 1.0f;

    // False with a reason when the shaders do not build.
    bool Init(std::string& error);
    void Draw(int width, int height, RenderStats& stats);

  private:
    struct Visible {
        std::vector<MeshRenderer*> meshes;
        std::vector<LineRenderer*> lines;
        std::vector<ParticleSystem*> particles;
        std::vector<Camera*> cameras;
    };
    struct ColorVertex {
        float x, y, z, u, v, r, g, b, a;
    };

    void Collect(Visible& visible) const;
    void DrawCamera(const Camera& camera, const Visible& visible, RenderStats& stats);
    void DrawMesh(const MeshRenderer& renderer, const Matrix4x4& model, bool transparentPass,
                  RenderStats& stats);
    void BindMaterial(const Material& material);
    void DrawLines(const std::vector<LineRenderer*>& lines, int mask, Vector3 eye,
                   RenderStats& stats);
    void DrawParticles(const std::vector<ParticleSystem*>& particles, int mask, Vector3 right,
                       Vector3 up, RenderStats& stats);
    void FlushColor(RenderStats& stats, bool disc);

    GpuResources& gpu_;
    GlProgram meshProgram_;
    GlProgram colorProgram_;
    GLuint colorVao_ = 0;
    GLuint colorBuffer_ = 0;
    std::vector<ColorVertex> colorVertices_;
    Matrix4x4 viewProjection_;
    Vector3 lightDirection_;
    int frames_ = 0;
};

}  // namespace engine
