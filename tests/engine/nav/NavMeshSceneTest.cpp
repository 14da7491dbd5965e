// The scene-wide face: what a bake gathers from a scene's colliders, and the mesh's tie to the
// scene it was baked for.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace engine;

constexpr int kGroundLayer = 0;
constexpr int kWallLayer = 9;
constexpr int kBushLayer = 15;

GameObject* Box(const char* name, Vector3 position, Vector3 scale, int layer) {
    GameObject* object = GameObject::Create(name);
    object->SetLayer(layer);
    object->transform()->SetPosition(position);
    object->transform()->SetLocalScale(scale);
    object->AddComponent<BoxCollider>();
    return object;
}

// A 12 x 12 floor as a mesh collider (two triangles, clockwise seen from above), a wall across
// the middle with a way round at each end, and things a bake must leave out.
void BuildScene() {
    GameObject* floor = GameObject::Create("floor");
    floor->AddComponent<MeshCollider>()->SetMesh({{-6, 0, -6}, {-6, 0, 6}, {6, 0, 6}, {6, 0, -6}},
                                                 {0, 1, 2, 0, 2, 3});
    Box("wall", {0, 0.5f, 0}, {1, 1, 8}, kWallLayer);
    Box("bush", {-2, 0.5f, 0}, {1, 1, 12}, kBushLayer)->GetComponent<BoxCollider>()->isTrigger =
        true;
    Box("tank", {-2, 0.5f, 0}, {1, 1, 12}, kWallLayer)->AddComponent<Rigidbody>();
    Box("disabled", {-3, 0.5f, 0}, {1, 1, 12}, kWallLayer)
        ->GetComponent<BoxCollider>()
        ->SetEnabled(false);
    Box("inactive", {-4, 0.5f, 0}, {1, 1, 12}, kWallLayer)->SetActive(false);
}

NavMeshBuildSettings GameLikeSettings() {
    NavMeshBuildSettings settings;
    settings.walkableLayers = 1 << kGroundLayer;
    settings.obstacleLayers = 1 << kWallLayer;
    return settings;
}

TEST(NavMeshScene, BakesTheSolidStaticCollidersOfTheActiveScene) {
    Engine engine;
    BuildScene();
    NavMeshPath path;
    EXPECT_EQ(NavMesh::CalculatePath({-3, 0, 1}, {3, 0, 1}, path), NavStatus::NoMesh);
    ASSERT_TRUE(NavMesh::BakeActiveScene(GameLikeSettings()));
    ASSERT_NE(NavMesh::active(), nullptr);

    // Round the wall; the trigger, the rigidbody and the switched-off boxes do not block.
    ASSERT_EQ(NavMesh::CalculatePath({-5, 0, 1}, {3, 0, 1}, NavMesh::AllAreas, path),
              NavStatus::Success);
    EXPECT_GT(path.Length(), 8 + 2);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-2.5f, 0, 1}, hit, 0.05f));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 1}, hit, 0.3f));
    EXPECT_TRUE(NavMesh::Raycast({-5, 0, 1}, {3, 0, 1}, hit));
    EXPECT_LT(hit.position.x, -0.5f);
    // An area mask without area 0 lets nothing through.
    EXPECT_EQ(NavMesh::CalculatePath({-5, 0, 1}, {-5, 0, 2}, 0, path), NavStatus::StartOffMesh);
}

TEST(NavMeshScene, LayersOutsideBothMasksAreLeftOut) {
    Engine engine;
    BuildScene();
    NavMeshBuildSettings settings = GameLikeSettings();
    settings.obstacleLayers = 0;
    ASSERT_TRUE(NavMesh::BakeActiveScene(settings));
    NavMeshPath path;
    ASSERT_EQ(NavMesh::CalculatePath({-3, 0, 1}, {3, 0, 1}, path), NavStatus::Success);
    EXPECT_EQ(path.corners.size(), 2u);  // straight through where the wall stands
}

TEST(NavMeshScene, AMeshBelongsToTheSceneItWasBakedFor) {
    Engine engine;
    SceneManager::RegisterScene("field", BuildScene);
    SceneManager::RegisterScene("empty", [] {});
    SceneManager::LoadScene("field");
    engine.Step(1 / 30.f);
    ASSERT_TRUE(NavMesh::BakeActiveScene(GameLikeSettings()));
    NavMeshPath path;
    EXPECT_EQ(NavMesh::CalculatePath({-3, 0, 1}, {3, 0, 1}, path), NavStatus::Success);

    SceneManager::LoadScene("empty");
    engine.Step(1 / 30.f);
    EXPECT_EQ(NavMesh::active(), nullptr);
    EXPECT_EQ(NavMesh::CalculatePath({-3, 0, 1}, {3, 0, 1}, path), NavStatus::NoMesh);
    EXPECT_TRUE(path.corners.empty());
    LogCapture log;
    EXPECT_FALSE(NavMesh::BakeActiveScene(GameLikeSettings()));
    EXPECT_TRUE(log.Contains("navigation: scene \"empty\" gave no mesh: no geometry"));
}

}  // namespace
