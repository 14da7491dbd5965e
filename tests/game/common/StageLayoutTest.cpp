// The real stages from assets/: fair to both teams (every collider and crate has its mirror
// through the centre), ground under every spawn point with nothing above it, open centre for
// the food, and the pieces on the layers the game code looks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Stage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GameLayers.h"

namespace {

using namespace engine;
using zephurra::GameLayers;

// One collider flattened into world space, so that mirrors and containment can be tested without
// walking the hierarchy. The size is the full edge length, not half of it, and runs along the
// box's own axes; the rotation has to be applied separately.
struct WorldBox {
    Vector3 center;
    Vector3 size;
    Quaternion rotation;
    int layer;
    bool trigger;
    std::string name;
};

std::vector<WorldBox> Boxes() {
    std::vector<WorldBox> boxes;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        for (BoxCollider* box : root->GetComponentsInChildren<BoxCollider>(true)) {
            Transform* t = box->transform();
            const Vector3 scale = t->lossyScale();
            // The collider's own centre goes through the whole transform, while its size is only
            // scaled. A negative scale would give a negative size, and Inside would then reject
            // every point, hence the absolute values.
            boxes.push_back({t->TransformPoint(box->center),
                             {std::abs(scale.x * box->size.x), std::abs(scale.y * box->size.y),
                              std::abs(scale.z * box->size.z)},
                             t->rotation(),
                             box->gameObject()->layer(),
                             box->isTrigger,
                             box->gameObject()->name});
        }
    }
    return boxes;
}

// A box is its own mirror under a half turn about its vertical axis.
bool SameBoxTurn(Quaternion a, Quaternion b) {
    // The quaternions q and -q are the same rotation, so the absolute value of the dot product is
    // compared. The limit of 0.9999 lets two rotations differ by about 1.6 degrees. A wall turned
    // by 30 degrees lands on 210 after the half turn about the centre, which for a box is the same
    // wall.
    const Quaternion halfTurn = b * Quaternion::Euler(0, 180, 0);
    return std::abs(Quaternion::Dot(a, b)) > 0.9999f ||
           std::abs(Quaternion::Dot(a, halfTurn)) > 0.9999f;
}

// Turns the point into the box's own frame and compares it with half the size on each axis, so a
// rotated wall is tested exactly and not by its bounding box. A point on the surface counts as
// inside.
bool Inside(const WorldBox& box, Vector3 point) {
    const Vector3 local = Quaternion::Inverse(box.rotation) * (point - box.center);
    return std::abs(local.x) <= box.size.x / 2 && std::abs(local.y) <= box.size.y / 2 &&
           std::abs(local.z) <= box.size.z / 2;
}

// The parameter is a scene name, and the test also uses it as the name of the Stage resource.
class StageLayoutTest : public testing::TestWithParam<const char*> {};

TEST_P(StageLayoutTest, IsPointSymmetricWithOpenSpawnsAndCentre) {
    Engine engine;
    GameLayers::Apply();
    // The capture starts before the mount, so problems logged while mounting, loading or taking
    // the first step all end up in it. Any line at all fails the test.
    LogCapture log;
    ASSERT_TRUE(ContentLibrary::Mount(zephurra::AssetDirectory::Get()));
    SceneManager::LoadScene(GetParam());
    engine.Step(1 / 30.f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), GetParam());
    for (const auto& line : log.Lines())
        ADD_FAILURE() << "content problem: " << line.text;

    const std::vector<WorldBox> boxes = Boxes();
    // The loops below pass on an empty list, so a scene that came up without its colliders has to
    // be stopped here.
    ASSERT_GT(boxes.size(), 10u);
    for (const WorldBox& box : boxes) {
        SCOPED_TRACE(box.name);
        // The inner loop also meets the box itself, so a piece on the centre axis is its own
        // mirror. A box at (3, 1, -4) needs one at (-3, 1, 4). A count of 0 means the partner is
        // absent, 2 that two equal boxes lie on the same spot.
        int mirrors = 0;
        for (const WorldBox& other : boxes) {
            mirrors += other.layer == box.layer && other.trigger == box.trigger &&
                       other.center == Vector3{-box.center.x, box.center.y, -box.center.z} &&
                       other.size == box.size && SameBoxTurn(box.rotation, other.rotation);
        }
        EXPECT_EQ(mirrors, 1);
        if (box.layer == GameLayers::Bush) {
            EXPECT_TRUE(box.trigger);
        }
        if (box.layer == GameLayers::HiddenWall) {
            EXPECT_EQ(GameObject::Find(box.name)->GetComponent<MeshRenderer>(), nullptr);
        }
    }

    // The crates come from the stage data and not from the scene's colliders, so they need a
    // mirror check of their own. Size and layer are not compared because all of them use one
    // template.
    const auto stage = Resources::Load<Stage>(GetParam());
    ASSERT_NE(stage, nullptr);
    ASSERT_FALSE(stage->breakables.empty());
    for (const StagePlacement& crate : stage->breakables) {
        EXPECT_EQ(crate.templateName, "Crate");
        int mirrors = 0;
        for (const StagePlacement& other : stage->breakables) {
            mirrors +=
                other.position == Vector3{-crate.position.x, crate.position.y, -crate.position.z} &&
                SameBoxTurn(crate.rotation, other.rotation);
        }
        EXPECT_EQ(mirrors, 1) << crate.position.x << ", " << crate.position.z;
    }

    // Spawn points: the first thing a ray down from y = 5 meets is the ground.
    const GameObject* ground = GameObject::FindWithTag("Ground");
    ASSERT_NE(ground, nullptr);
    // Two rows of three spawn points: index 0, 1, 2 gives x = -0.8, 0, 0.8 at either end of the
    // field.
    for (const float z : {-11.0f, 11.0f}) {
        for (int index = 0; index < 3; ++index) {
            const Vector3 spawn{index * 0.8f - 0.8f, 5, z};
            SCOPED_TRACE(testing::Message() << "spawn " << spawn.x << ", " << spawn.z);
            RaycastHit hit;
            // The ray runs from y = 5 down to y = -5. Hidden walls are masked out, so one of them
            // over a spawn point does not count as an obstacle.
            ASSERT_TRUE(
                Physics::Raycast(spawn, Vector3::down, hit, 10, ~LayerMask::GetMask("HiddenWall")));
            EXPECT_EQ(hit.collider->gameObject(), ground);
            EXPECT_NEAR(hit.point.y, 0, 1e-3);
            // And the tank has room: nothing solid or bushy within a tank's reach of it.
            for (const WorldBox& box : boxes) {
                if (box.name == ground->name || box.layer == GameLayers::HiddenWall)
                    continue;
                // Nine points, 0.6 apart, at y = 0.3 around the spawn point. A piece thin enough
                // to fit between them would not be noticed.
                for (const float dx : {-0.6f, 0.0f, 0.6f}) {
                    for (const float dz : {-0.6f, 0.0f, 0.6f})
                        EXPECT_FALSE(Inside(box, {spawn.x + dx, 0.3f, z + dz})) << box.name;
                }
            }
        }
    }
    // Food appears around the centre: no map piece may stand in its first probes.
    for (const WorldBox& box : boxes) {
        if (box.layer != GameLayers::MapObj)
            continue;
        // Adding 0.1 repeatedly gathers rounding error, so the bound is 1.31 to keep the last
        // point near 1.3 in the grid. The assertion ends the test at the first hit instead of
        // reporting up to 729 points.
        for (float x = -1.3f; x <= 1.31f; x += 0.1f) {
            for (float z = -1.3f; z <= 1.31f; z += 0.1f)
                ASSERT_FALSE(Inside(box, {x, 0.5f, z})) << box.name;
        }
    }
    // Crates stand free: not in a wall, a bush, the spawn rows or the food's centre.
    for (const StagePlacement& crate : stage->breakables) {
        SCOPED_TRACE(testing::Message()
                     << "crate " << crate.position.x << ", " << crate.position.z);
        // The larger of the two distances counts, so the free area is a square: a crate at (1.8,
        // 0.5) passes, one at (1.5, 1.6) does not. The z limit below keeps crates 1.5 short of the
        // spawn rows.
        EXPECT_GT(std::max(std::abs(crate.position.x), std::abs(crate.position.z)), 1.7f);
        EXPECT_LT(std::abs(crate.position.z), 9.5f);
        for (const WorldBox& box : boxes) {
            if (box.name == ground->name || box.layer == GameLayers::HiddenWall)
                continue;
            // Four corner points, 0.45 out from the middle and turned with the crate, taken at the
            // crate's own height.
            for (const float dx : {-0.45f, 0.45f}) {
                for (const float dz : {-0.45f, 0.45f})
                    EXPECT_FALSE(Inside(box, crate.position + crate.rotation * Vector3{dx, 0, dz}))
                        << box.name;
            }
        }
    }

    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_NE(GameObject::Find("Directional Light"), nullptr);
}

// Each name runs the whole test as a separate case; another stage is covered by adding its name
// here.
INSTANTIATE_TEST_SUITE_P(Stages, StageLayoutTest, testing::Values("stage1", "stage2", "stage3"));

TEST(EmptySceneTest, HasAFloorAndTheMainCameraButNoBattle) {
    Engine engine;
    GameLayers::Apply();
    ASSERT_TRUE(ContentLibrary::Mount(zephurra::AssetDirectory::Get()));
    SceneManager::LoadScene("emptyScene");
    engine.Step(1 / 30.f);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_NE(GameObject::FindWithTag("Ground"), nullptr);
    // Both sides are checked: the stage data lists no crate, and the running scene has no object
    // with the crate tag.
    EXPECT_TRUE(Resources::Load<Stage>("emptyScene")->breakables.empty());
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Breakable").empty());
}

}  // namespace
