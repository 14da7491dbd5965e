/*
 * Joins placed copies of meshes into one mesh and records blend shapes as offsets between two
 * poses of a part. AddPart appends the placed vertices to mesh_ and keeps the unplaced ones in
 * parts_, from which AddBlendShape works out the other pose. A part must therefore be added before
 * a shape names it. Build returns a copy, so more parts and shapes can follow.
 */
#include "engine/render/MeshAssembly.h"

#include <algorithm>

namespace engine {
namespace {

Vector3 PlacePoint(const MeshAssembly::Pose& pose, Vector3 p) {
    return pose.position + pose.rotation * Vector3::Scale(p, pose.scale);
}

// Normals take the inverse scale, so a squashed part keeps them square to its surface.
Vector3 PlaceNormal(const MeshAssembly::Pose& pose, Vector3 n) {
    // A zero scale gives 0 rather than a division by zero, which drops that axis from the normal.
    const auto inverse = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
    const Vector3 unscaled{n.x * inverse(pose.scale.x), n.y * inverse(pose.scale.y),
                           n.z * inverse(pose.scale.z)};
    return (pose.rotation * unscaled).normalized();
}

}  // namespace

void MeshAssembly::AddPart(std::string name, const Mesh& part, const Pose& pose, Vector4 uvRect) {
    // first is taken before the loop grows mesh_, so it marks where this part's vertices begin.
    Part placed{std::move(name), mesh_.vertices.size(), part.vertices, part.normals};
    const int offset = static_cast<int>(mesh_.vertices.size());
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
        mesh_.vertices.push_back(PlacePoint(pose, part.vertices[i]));
        mesh_.normals.push_back(
            PlaceNormal(pose, i < part.normals.size() ? part.normals[i] : Vector3::up));
        const Vector2 uv = i < part.uv.size() ? part.uv[i] : Vector2::zero;
        // With uvRect (0.5, 0, 1, 1), a u of 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75.
        mesh_.uv.push_back(
            {uvRect.x + uv.x * (uvRect.z - uvRect.x), uvRect.y + uv.y * (uvRect.w - uvRect.y)});
    }
    // Missing normals get the same default as in the loop above, so AddBlendShape can read one for
    // each vertex.
    placed.normals.resize(placed.vertices.size(), Vector3::up);
    for (int index : part.triangles)
        mesh_.triangles.push_back(index + offset);
    parts_.push_back(std::move(placed));
}

bool MeshAssembly::AddBlendShape(std::string name,
                                 const std::vector<std::pair<std::string, Pose>>& poses,
                                 std::string& missing) {
    BlendShape shape{std::move(name), {}, {}};
    shape.deltaVertices.assign(mesh_.vertices.size(), Vector3::zero);
    shape.deltaNormals.assign(mesh_.vertices.size(), Vector3::zero);
    for (const auto& [partName, pose] : poses) {
        // When parts share a name, the first one added is found.
        const auto part = std::find_if(parts_.begin(), parts_.end(),
                                       [&](const Part& p) { return p.name == partName; });
        if (part == parts_.end()) {
            missing = partName;
            return false;
        }
        for (std::size_t i = 0; i < part->vertices.size(); ++i) {
            const std::size_t at = part->first + i;
            // The offset is assigned, not added, so if a part is listed twice the later pose
            // counts.
            shape.deltaVertices[at] = PlacePoint(pose, part->vertices[i]) - mesh_.vertices[at];
            shape.deltaNormals[at] = PlaceNormal(pose, part->normals[i]) - mesh_.normals[at];
        }
    }
    mesh_.blendShapes.push_back(std::move(shape));
    return true;
}

std::shared_ptr<Mesh> MeshAssembly::Build() const {
    auto mesh = std::make_shared<Mesh>(mesh_);
    // Parts added after a shape stay where they are in it.
    for (BlendShape& shape : mesh->blendShapes) {
        // Mesh::Blend leaves out offsets whose count differs from the vertex count, so a shape
        // older than the last part is padded with zeros.
        shape.deltaVertices.resize(mesh->vertices.size(), Vector3::zero);
        shape.deltaNormals.resize(mesh->vertices.size(), Vector3::zero);
    }
    mesh->blendShapeCount = static_cast<int>(mesh->blendShapes.size());
    return mesh;
}

}  // namespace engine
