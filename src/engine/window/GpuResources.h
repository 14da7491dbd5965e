#pragma once
// GpuResources: the GL copies of meshes and textures, made on first draw and kept while the
// engine's object lives (a weak pointer tells a freed one from a new one at the same address).
// A mesh whose revision, vertex or index count changed, or a texture whose size or pixels were
// replaced, is uploaded again. A texture without pixels is drawn as plain white.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

class GpuResources {
  public:
    // Mesh vertex layout: position, normal, uv, and the outline direction (normals averaged
    // over vertices that share a position, so a hard-edged hull stays closed when pushed out).
    static constexpr GLuint kPosition = 0;
    static constexpr GLuint kNormal = 1;
    static constexpr GLuint kUv = 2;
    static constexpr GLuint kOutlineNormal = 3;

    GpuResources();
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    // nullptr for an empty mesh.
    const GpuMesh* Mesh(const std::shared_ptr<engine::Mesh>& mesh);
    // The white texture for a null texture or one without pixels.
    GLuint Texture(const std::shared_ptr<const engine::Texture>& texture);
    GLuint white() const { return white_; }

    // Frees the copies of meshes and textures that no longer exist.
    void Collect();

  private:
    struct MeshEntry {
        std::weak_ptr<engine::Mesh> source;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        std::uint64_t revision = 0;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<const engine::Texture> source;
        int width = 0;
        int height = 0;
        const std::uint8_t* pixels = nullptr;
        GLuint id = 0;
    };

    void Upload(const engine::Mesh& mesh, MeshEntry& entry);

    std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
    std::unordered_map<const engine::Texture*, TextureEntry> textures_;
    GLuint white_ = 0;
};

}  // namespace engine
