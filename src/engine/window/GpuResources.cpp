/*
 * Turns engine meshes and textures into GL objects on demand and hands back the cached copy while
 * it still matches. Mesh() and Texture() look an entry up by the object's address, check it
 * against what was remembered at the last upload, and refill the same GL names when it differs.
 * Collect() drops entries whose source has died, and the destructor frees the rest, so the GL
 * context must still be current at that point.
 */
#include "engine/window/GpuResources.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace engine {

namespace {

// Position 3 + normal 3 + uv 2 + outline direction 3. It must agree with the values inserted per
// vertex and the attribute offsets in Upload().
constexpr int kFloatsPerVertex = 11;

// Deleting the name 0 is a no-op in GL, so an entry that never got its buffers can pass through
// here.
void DeleteMesh(GpuMesh& gpu) {
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    glDeleteVertexArrays(1, &gpu.vao);
    gpu = {};
}

// Vertices are grouped by exactly equal coordinates, with no tolerance. A box corner stored three
// times with normals (1,0,0), (0,1,0) and (0,0,1) sums to (1,1,1), so each copy gets about (0.58,
// 0.58, 0.58).
std::vector<Vector3> OutlineNormals(const engine::Mesh& mesh) {
    std::map<std::tuple<float, float, float>, Vector3> sums;
    const std::size_t n = mesh.vertices.size();
    for (std::size_t i = 0; i < n && i < mesh.normals.size(); ++i) {
        const Vector3 p = mesh.vertices[i];
        sums[{p.x, p.y, p.z}] += mesh.normals[i];
    }
    std::vector<Vector3> out(n, Vector3::zero);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 p = mesh.vertices[i];
        const auto found = sums.find({p.x, p.y, p.z});
        // Normals that cancel out, as on a two-sided sheet, leave the zero vector, which the mesh
        // vertex shader takes as "do not push".
        if (found != sums.end() && found->second.sqrMagnitude() > 1e-12f)
            out[i] = found->second.normalized();
    }
    return out;
}

}  // namespace

GpuResources::GpuResources() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps. With one level and no filter set, the texture
    // would be incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuResources::~GpuResources() {
    for (auto& [key, entry] : meshes_)
        DeleteMesh(entry.gpu);
    for (auto& [key, entry] : textures_)
        glDeleteTextures(1, &entry.id);
    glDeleteTextures(1, &white_);
}

// Missing normals become up and missing uvs become zero, so short arrays still give a full vertex.
// Leaves no vertex array bound.
void GpuResources::Upload(const engine::Mesh& mesh, MeshEntry& entry) {
    const std::size_t n = mesh.vertices.size();
    const std::vector<Vector3> outline = OutlineNormals(mesh);
    std::vector<float> data;
    data.reserve(n * kFloatsPerVertex);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 p = mesh.vertices[i];
        const Vector3 normal = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up;
        const Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2::zero;
        const Vector3 o = outline[i];
        data.insert(data.end(),
                    {p.x, p.y, p.z, normal.x, normal.y, normal.z, uv.x, uv.y, o.x, o.y, o.z});
    }
    std::vector<GLuint> indices;
    indices.reserve(mesh.triangles.size());
    // One or two indices left over at the end are ignored: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        const int a = mesh.triangles[i];
        const int b = mesh.triangles[i + 1];
        const int c = mesh.triangles[i + 2];
        // A triangle naming a vertex that is not there is left out rather than read past.
        if (a < 0 || b < 0 || c < 0 || static_cast<std::size_t>(a) >= n ||
            static_cast<std::size_t>(b) >= n || static_cast<std::size_t>(c) >= n)
            continue;
        indices.insert(indices.end(),
                       {static_cast<GLuint>(a), static_cast<GLuint>(b), static_cast<GLuint>(c)});
    }

    GpuMesh& gpu = entry.gpu;
    // A repeated upload keeps the names and only replaces the buffer contents, so an entry taken
    // over from a dead mesh at the same address leaks nothing.
    if (gpu.vao == 0) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it has to be made while that is
    // bound. Unbinding the array at the end keeps later index buffer bindings out of it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    // Offsets count floats: uv at 6 starts 24 bytes into a 44-byte vertex.
    const auto attribute = [stride](GLuint index, GLint size, int offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
    };
    attribute(kPosition, 3, 0);
    attribute(kNormal, 3, 3);
    attribute(kUv, 2, 6);
    attribute(kOutlineNormal, 3, 8);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    entry.vertexCount = n;
    // The source's count is remembered, not the uploaded one. Otherwise a mesh with skipped
    // triangles would look changed and be uploaded on each draw.
    entry.indexCount = mesh.triangles.size();
    entry.revision = mesh.revision;
}

const GpuMesh* GpuResources::Mesh(const std::shared_ptr<engine::Mesh>& mesh) {
    if (!mesh || mesh->vertices.empty() || mesh->triangles.empty())
        return nullptr;
    MeshEntry& entry = meshes_[mesh.get()];
    // A new entry has an empty weak pointer, which locks to null and so counts as stale too.
    const bool stale = entry.source.lock() != mesh;
    if (stale || entry.vertexCount != mesh->vertices.size() ||
        entry.indexCount != mesh->triangles.size() || entry.revision != mesh->revision) {
        entry.source = mesh;
        Upload(*mesh, entry);
    }
    // Null when no triangle survived the index check. Otherwise the pointer holds until the entry
    // is erased, as an unordered_map does not move its elements when it grows.
    return entry.gpu.indexCount > 0 ? &entry.gpu : nullptr;
}

GLuint GpuResources::Texture(const std::shared_ptr<const engine::Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<std::size_t>(texture->width) *
                                   static_cast<std::size_t>(texture->height) * 4)
        return white_;
    // Reached only with enough bytes for the size, for instance 16384 for 64 x 64, so the upload
    // below cannot read past the end.
    TextureEntry& entry = textures_[texture.get()];
    const bool stale = entry.source.lock() != texture;
    if (!stale && entry.width == texture->width && entry.height == texture->height &&
        entry.pixels == texture->rgba.data())
        return entry.id;
    if (entry.id == 0)
        glGenTextures(1, &entry.id);
    entry.source = texture;
    entry.width = texture->width;
    entry.height = texture->height;
    entry.pixels = texture->rgba.data();
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows run bottom up in both the engine's texture and GL, so uv (0, 0) is the lower left.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->rgba.data());
    // Has to follow the level 0 upload it is computed from; the minifying filter set next reads
    // these levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return entry.id;
}

// GL names are deleted before their entry goes, since the entry holds the sole record of them.
// Pointers returned for meshes still alive stay valid.
void GpuResources::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            DeleteMesh(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
