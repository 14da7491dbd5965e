// The real stages, baked as the game bakes them: every place a bot is sent to can be reached
// from both spawn areas.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMesh.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GameLayers.h"

namespace {

using namespace engine;
using zephurra::GameLayers;

class StageNav : public ::testing::TestWithParam<std::string> {};

TEST_P(StageNav, EveryRoamCornerAndTheCentreCanBeReachedFromBothSpawns) {
    Engine engine;
    GameLayers::Apply();
    ASSERT_TRUE(ContentLibrary::Mount(zephurra::AssetDirectory::Get()));
    SceneManager::LoadScene(GetParam());
    engine.Step(1 / 30.f);
    NavMeshBuildSettings settings;
    settings.walkableLayers = 1 << GameLayers::Default;
    settings.obstacleLayers = (1 << GameLayers::MapObj) | (1 << GameLayers::HiddenWall);
    ASSERT_TRUE(NavMesh::BakeActiveScene(settings));

    // Spawn places: x = indexInTeam * 0.8 - 0.8, z = -11 (team 0) or +11 (team 1). Bots roam
    // to whole x and z in -6..5; food lands in the centre.
    const Vector3 goals[] = {{0, 0, 0}, {-6, 0, -6}, {5, 0, -6}, {-6, 0, 5}, {5, 0, 5}};
    for (const float z : {-11.0f, 11.0f}) {
        for (const float x : {-0.8f, 0.0f, 0.8f}) {
            for (const Vector3& goal : goals) {
                NavMeshPath path;
                EXPECT_EQ(NavMesh::CalculatePath({x, 0.07f, z}, goal, path), NavStatus::Success)
                    << "from (" << x << ", " << z << ") to (" << goal.x << ", " << goal.z << ")";
                // A goal closer to a wall than the agent's radius is put on the mesh's edge.
                if (!path.corners.empty()) {
                    EXPECT_LT(Vector3::Distance(path.corners.back(), goal),
                              settings.agentRadius + 0.1f);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageNav, ::testing::Values("stage1", "stage2", "stage3"));

}  // namespace
