#pragma once
// NavMeshData: one baked navigation mesh (a single Detour tile) and its queries. Made by
// NavMeshBuilder; NavMesh holds the one the active scene uses. Queries keep scratch state in
// the mesh, so one mesh serves the main thread only.
//
// Positions are world units. A query position is put on the mesh by looking for the nearest
// polygon within searchExtents() of it (half sizes along x, y, z); further away it is off
// the mesh.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavStatus.h"

namespace engine {

class NavMeshData {
  public:
    static constexpr int AllAreas = -1;
    // Longest route, in polygons crossed; a longer one comes back Partial.
    static constexpr int kMaxPathPolygons = 256;

    // Takes a tile made by dtCreateNavMeshData; nullptr when Detour refuses it.
    static std::shared_ptr<NavMeshData> FromTile(std::vector<unsigned char> tile,
                                                 Vector3 searchExtents);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // [in] from, to: world positions near the mesh; [in] areaMask: a bit per area the route
    // may cross (the baker makes area 0 only); [out] path: the corners, empty on failure.
    NavStatus CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) const;
    NavStatus CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
        return CalculatePath(from, to, AllAreas, path);
    }
    // [in] point; [out] hit: the nearest point on the mesh; [in] maxDistance: units from
    // point. False when nothing lies that close.
    bool SamplePosition(Vector3 point, NavMeshHit& hit, float maxDistance,
                        int areaMask = AllAreas) const;
    // Walks the mesh surface in a straight line from `from` (put on the mesh) toward `to`.
    // True when an edge of the mesh stops it first: hit holds where and the edge's normal.
    // False when it gets there (hit.position = to's place on the mesh) or from is off the mesh
    // (hit.hit false, hit.position = from).
    bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, int areaMask = AllAreas) const;

    Vector3 searchExtents() const { return searchExtents_; }
    int polygonCount() const;
    // The tile as Detour stores it, for caching a bake.
    const std::vector<unsigned char>& tile() const { return tile_; }

  private:
    struct Detour;
    NavMeshData() = default;

    std::vector<unsigned char> tile_;
    Vector3 searchExtents_;
    std::unique_ptr<Detour> detour_;
};

}  // namespace engine
