#pragma once
// NavMeshGeometry: the triangles a mesh is baked from, in world space, each marked as ground
// (walkable where it is flat enough and its front, by the engine's winding, looks up) or
// obstacle (never walkable, only blocks). Built by hand (tests, tools) or gathered from the
// colliders of a scene.
//
// Voxels only see surfaces, so a box would be hollow: the floor inside its footprint would
// stay walkable under it. Boxes therefore also add their solid volume, inside which nothing
// is walkable (a ground box keeps its top face).

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Vector3.h"

namespace engine {

class Transform;
struct NavMeshBuildSettings;

class NavMeshGeometry {
  public:
    enum class Kind : std::uint8_t { Ground, Obstacle };
    // A solid: its outline seen from above (convex, x and z) between two heights.
    struct Volume {
        std::vector<Vector3> outline;  // y unused
        float minY = 0;
        float maxY = 0;
        Kind kind = Kind::Obstacle;
    };

    // A box of the given centre and size in the transform's local space (world space when
    // transform is null): its twelve triangles, facing out, and its volume.
    void AddBox(Vector3 center, Vector3 size, Kind kind, const Transform* transform = nullptr);
    // Three indices per triangle, clockwise seen from the front; out-of-range indices are
    // skipped. A mirroring transform (negative scale) is allowed for.
    void AddMesh(const std::vector<Vector3>& vertices, const std::vector<int>& triangles, Kind kind,
                 const Transform* transform = nullptr);
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, Kind kind);

    // Every enabled, solid, static collider on an active object of the scene whose layer is in
    // the settings' walkable or obstacle layers: boxes and meshes as they are, spheres and
    // capsules as their bounding boxes.
    static NavMeshGeometry FromScene(const Scene& scene, const NavMeshBuildSettings& settings);

    bool empty() const { return kinds_.empty(); }
    std::size_t triangleCount() const { return kinds_.size(); }
    // x, y, z per vertex; three vertices per triangle.
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<Kind>& kinds() const { return kinds_; }
    const std::vector<Volume>& volumes() const { return volumes_; }

  private:
    std::vector<float> vertices_;
    std::vector<Kind> kinds_;
    std::vector<Volume> volumes_;
};

}  // namespace engine
