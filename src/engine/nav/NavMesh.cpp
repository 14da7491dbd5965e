/*
 * Keeps a navigation mesh per engine together with the scene it was set for, and forwards queries
 * to it. A bake gathers geometry, builds, and hands the result to SetActive; queries fetch the
 * mesh through active(), which withholds it once a different scene is active.
 */
#include "engine/nav/NavMesh.h"

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshGeometry.h"

namespace engine {
namespace {

// The engine's mesh and the scene it is for.
struct ActiveNavMesh {
    std::shared_ptr<NavMeshData> mesh;
    Scene scene;
};

}  // namespace

bool NavMesh::BakeActiveScene(const NavMeshBuildSettings& settings) {
    const Scene scene = SceneManager::GetActiveScene();
    std::string error;
    std::shared_ptr<NavMeshData> mesh =
        NavMeshBuilder::Build(NavMeshGeometry::FromScene(scene, settings), settings, &error);
    // Done even for a null mesh, so that a failed bake does not leave the old mesh answering
    // queries.
    SetActive(mesh);
    if (mesh == nullptr)
        Log::Errorf("navigation: scene \"{}\" gave no mesh: {}", scene.name(), error);
    return mesh != nullptr;
}

void NavMesh::SetActive(std::shared_ptr<NavMeshData> mesh) {
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        return;
    auto& active = engine->Extension<ActiveNavMesh>();
    active.mesh = std::move(mesh);
    // The scene is taken at the time of this call, so call it after the mesh's own scene has
    // become active.
    active.scene = SceneManager::GetActiveScene();
}

std::shared_ptr<NavMeshData> NavMesh::active() {
    Engine* engine = Engine::Current();
    const ActiveNavMesh* active =
        engine != nullptr ? engine->FindExtension<ActiveNavMesh>() : nullptr;
    // A mesh for another scene is withheld, not freed; it stays stored until the next SetActive.
    if (active == nullptr || !(active->scene == SceneManager::GetActiveScene()))
        return nullptr;
    return active->mesh;
}

NavStatus NavMesh::CalculatePath(Vector3 from, Vector3 to, int areaMask, NavMeshPath& path) {
    // This shared pointer keeps the mesh alive for the whole query.
    const std::shared_ptr<NavMeshData> mesh = active();
    if (mesh == nullptr) {
        path.Clear();
        path.status = NavStatus::NoMesh;
        return path.status;
    }
    return mesh->CalculatePath(from, to, areaMask, path);
}

bool NavMesh::SamplePosition(Vector3 point, NavMeshHit& hit, float maxDistance, int areaMask) {
    const std::shared_ptr<NavMeshData> mesh = active();
    if (mesh == nullptr) {
        // Clears what an earlier query left in hit.
        hit = {};
        hit.position = point;
        return false;
    }
    return mesh->SamplePosition(point, hit, maxDistance, areaMask);
}

bool NavMesh::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, int areaMask) {
    const std::shared_ptr<NavMeshData> mesh = active();
    if (mesh == nullptr) {
        hit = {};
        hit.position = from;
        // False also covers having no mesh, so by itself it does not show that the line was
        // tested.
        return false;
    }
    return mesh->Raycast(from, to, hit, areaMask);
}

}  // namespace engine
