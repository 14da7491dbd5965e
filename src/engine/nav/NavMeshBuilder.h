#pragma once
// NavMeshBuilder: bakes a navigation mesh with Recast. The geometry is voxelised on the
// settings' grid, surfaces too steep, too low under something or too close to an obstacle
// (agentRadius) are dropped, and what is left becomes one Detour tile of convex polygons, all
// of area 0.

#include <memory>
#include <string>

#include "engine/nav/NavMeshBuildSettings.h"

namespace engine {

class NavMeshData;
class NavMeshGeometry;

class NavMeshBuilder {
  public:
    // nullptr, with the reason in *error when given, for empty geometry, settings out of range
    // or geometry that leaves no walkable surface.
    static std::shared_ptr<NavMeshData> Build(const NavMeshGeometry& geometry,
                                              const NavMeshBuildSettings& settings,
                                              std::string* error = nullptr);
};

}  // namespace engine
