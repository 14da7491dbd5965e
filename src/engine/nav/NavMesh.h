#pragma once
// NavMesh: the navigation mesh of the active scene and its queries, for game code.
//
//   SceneManager::LoadScene("stage1");  ...once loaded:
//   NavMesh::BakeActiveScene(settings);
//   NavMeshPath path;
//   if (NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path) == NavStatus::Success)
//       Follow(path.corners);
//
// The mesh belongs to the engine (an extension) and to the scene it was baked or set for:
// once another scene is loaded, the queries answer NoMesh (or false) until the next bake.
// Main thread only.

#include <memory>

#include "engine/core/Vector3.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavStatus.h"

namespace engine {

class NavMesh {
  public:
    static constexpr int AllAreas = NavMeshData::AllAreas;

    // Bakes the active scene's colliders (NavMeshGeometry::FromScene) and makes the result the
    // active mesh. False (logged, the previous mesh dropped) when nothing walkable came out.
    static bool BakeActiveScene(const NavMeshBuildSettings& settings = {});
    // Makes mesh the active scene's mesh; nullptr clears it.
    static void SetActive(std::shared_ptr<NavMeshData> mesh);
    // nullptr when there is none for the active scene.
    static std::shared_ptr<NavMeshData> active();

    // The queries of NavMeshData on the active mesh; without one, NoMesh and an empty path,
    // or false.
    static NavStatus CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path);
    static NavStatus CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) {
        return CalculatePath(from, to, AllAreas, path);
    }
    static bool SamplePosition(Vector3 point, NavMeshHit& hit, float maxDistance,
                               int areaMask = AllAreas);
    static bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, int areaMask = AllAreas);
};

}  // namespace engine
