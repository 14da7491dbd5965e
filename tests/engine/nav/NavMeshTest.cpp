// Baking and querying small hand-made layouts: a wall to go round, two islands, positions off
// the mesh, solids that must not be walkable inside or on top, and the scene-wide face.

#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::NavMeshBuilder;
using engine::NavMeshBuildSettings;
using engine::NavMeshData;
using engine::NavMeshGeometry;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavStatus;
using engine::Vector3;
using Kind = NavMeshGeometry::Kind;

// A rectangle in the ground plane.
struct Rect {
    float minX, maxX, minZ, maxZ;
};

// Whether the leg a-b passes through the rectangle (slab test in x and z).
bool Crosses(Vector3 a, Vector3 b, Rect r) {
    float t0 = 0, t1 = 1;
    const float start[2] = {a.x, a.z}, delta[2] = {b.x - a.x, b.z - a.z};
    const float lo[2] = {r.minX, r.minZ}, hi[2] = {r.maxX, r.maxZ};
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        float near = (lo[axis] - start[axis]) / delta[axis];
        float far = (hi[axis] - start[axis]) / delta[axis];
        if (near > far)
            std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The least distance in the ground plane between the leg a-b and the rectangle, sampled.
float Clearance(Vector3 a, Vector3 b, Rect r) {
    float least = std::numeric_limits<float>::max();
    for (int i = 0; i <= 200; ++i) {
        const Vector3 p = Vector3::Lerp(a, b, static_cast<float>(i) / 200);
        const float dx = std::max({r.minX - p.x, 0.0f, p.x - r.maxX});
        const float dz = std::max({r.minZ - p.z, 0.0f, p.z - r.maxZ});
        least = std::min(least, std::sqrt(dx * dx + dz * dz));
    }
    return least;
}

// A 12 x 12 floor with its top at y = 0.
NavMeshGeometry Floor() {
    NavMeshGeometry geometry;
    geometry.AddBox({0, -0.5f, 0}, {12, 1, 12}, Kind::Ground);
    return geometry;
}

std::shared_ptr<NavMeshData> Bake(const NavMeshGeometry& geometry,
                                  const NavMeshBuildSettings& settings = {}) {
    std::string error;
    auto mesh = NavMeshBuilder::Build(geometry, settings, &error);
    EXPECT_NE(mesh, nullptr) << error;
    return mesh;
}

TEST(NavMesh, GoesRoundAWallWithCornersOnTheMesh) {
    NavMeshGeometry geometry = Floor();
    geometry.AddBox({0, 0.5f, 0}, {1, 1, 8}, Kind::Obstacle);  // x -0.5..0.5, z -4..4
    const Rect wall{-0.5f, 0.5f, -4, 4};
    const NavMeshBuildSettings settings;
    auto mesh = Bake(geometry, settings);
    ASSERT_NE(mesh, nullptr);

    const Vector3 from{-3, 0, 1}, to{3, 0, -1};
    ASSERT_TRUE(Crosses(from, to, wall));
    NavMeshPath path;
    ASSERT_EQ(mesh->CalculatePath(from, to, path), NavStatus::Success);
    EXPECT_EQ(path.status, NavStatus::Success);
    ASSERT_GE(path.corners.size(), 3u);
    // The mesh lies within a cell height above the surfaces it was baked from.
    EXPECT_LT(Vector3::Distance(path.corners.front(), from), 0.06f);
    EXPECT_LT(Vector3::Distance(path.corners.back(), to), 0.06f);
    for (const Vector3& corner : path.corners) {
        NavMeshHit hit;
        EXPECT_TRUE(mesh->SamplePosition(corner, hit, 0.01f)) << corner.x << ", " << corner.z;
        EXPECT_NEAR(corner.y, 0, 0.06f);
    }
    // No leg cuts through the wall or scrapes it: each keeps most of the agent's radius
    // (voxels and outline simplification may cost a cell or two).
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        EXPECT_GT(Clearance(path.corners[i - 1], path.corners[i], wall),
                  settings.agentRadius - 0.2f)
            << "leg " << i;
    EXPECT_GT(path.Length(), Vector3::Distance(from, to) + 2);
}

TEST(NavMesh, TwoIslandsHaveNoPath) {
    NavMeshGeometry geometry;
    geometry.AddBox({-4, -0.5f, 0}, {5, 1, 6}, Kind::Ground);
    geometry.AddBox({4, -0.5f, 0}, {5, 1, 6}, Kind::Ground);
    auto mesh = Bake(geometry);
    ASSERT_NE(mesh, nullptr);
    NavMeshPath path;
    path.corners = {Vector3::one};
    EXPECT_EQ(mesh->CalculatePath({-4, 0, 0}, {4, 0, 0}, path), NavStatus::NoPath);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(mesh->CalculatePath({-4, 0, -1}, {-4, 0, 1}, path), NavStatus::Success);
}

TEST(NavMesh, PositionsOffTheMeshAreReportedAsSuch) {
    NavMeshGeometry geometry = Floor();
    geometry.AddBox({3, 0.5f, 3}, {4, 1, 4}, Kind::Obstacle);  // x, z 1..5
    auto mesh = Bake(geometry);
    ASSERT_NE(mesh, nullptr);
    NavMeshPath path;
    struct Case {
        Vector3 from, to;
        NavStatus status;
    };
    const Case cases[] = {
        {{0, 0, 30}, {-3, 0, -3}, NavStatus::StartOffMesh},  // far outside
        {{3, 0, 3}, {-3, 0, -3}, NavStatus::StartOffMesh},   // in the middle of the block
        {{-3, 3, -3}, {-3, 0, 0}, NavStatus::StartOffMesh},  // high above the floor
        {{-3, 0, -3}, {3, 0, 3}, NavStatus::EndOffMesh},
        {{-3, 0, -3}, {-3, 0, 3}, NavStatus::Success},
        {{-3, 0, -3}, {-5.8f, 0, -3}, NavStatus::Success},  // just off the edge: put on it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mesh->CalculatePath(c.from, c.to, path), c.status)
            << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << "," << c.to.z;
        EXPECT_EQ(path.status, c.status);
        EXPECT_EQ(path.corners.empty(), !engine::NavSucceeded(c.status));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(mesh->CalculatePath({nan, 0, 0}, {0, 0, 0}, path), NavStatus::InvalidParam);
}

TEST(NavMesh, NothingIsWalkableInsideOrOnTopOfASolid) {
    NavMeshGeometry geometry = Floor();
    geometry.AddBox({0, 0.5f, 0}, {5, 1, 5}, Kind::Obstacle);
    // A raised ground box: its top is walkable, the floor under it is not.
    geometry.AddBox({0, 0.5f, -4.5f}, {11, 1, 2.5f}, Kind::Ground);
    auto mesh = Bake(geometry);
    ASSERT_NE(mesh, nullptr);
    NavMeshHit hit;
    EXPECT_FALSE(mesh->SamplePosition({0, 1, 0}, hit, 0.3f));  // the block's top
    EXPECT_FALSE(mesh->SamplePosition({0, 0, 0}, hit, 0.3f));  // the floor under it
    EXPECT_FALSE(mesh->SamplePosition({0, 0, -4.5f}, hit, 0.3f));
    ASSERT_TRUE(mesh->SamplePosition({0, 1.2f, -4.5f}, hit, 0.3f));
    EXPECT_NEAR(hit.position.y, 1, 0.06f);
    ASSERT_TRUE(mesh->SamplePosition({-4, 0.2f, 4}, hit, 0.3f));
    EXPECT_NEAR(hit.position.y, 0, 0.06f);
    EXPECT_NEAR(hit.distance, 0.2f, 0.06f);
}

TEST(NavMesh, RaycastStopsAtTheEdgeInFrontOfAWall) {
    NavMeshGeometry geometry = Floor();
    geometry.AddBox({0, 0.5f, 0}, {1, 1, 8}, Kind::Obstacle);
    const NavMeshBuildSettings settings;
    auto mesh = Bake(geometry, settings);
    ASSERT_NE(mesh, nullptr);
    NavMeshHit hit;
    ASSERT_TRUE(mesh->Raycast({-3, 0, 0}, {3, 0, 0}, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -0.5f - settings.agentRadius, 0.15f);
    EXPECT_NEAR(hit.normal.x, -1, 0.05f);
    EXPECT_NEAR(hit.distance, 3 - 0.5f - settings.agentRadius, 0.15f);
    EXPECT_FALSE(mesh->Raycast({-3, 0, 5}, {3, 0, 5}, hit));  // past the wall's end
    EXPECT_NEAR(hit.position.x, 3, 0.01f);
}

TEST(NavMesh, RefusesGeometryWithNothingToWalkOn) {
    std::string error;
    EXPECT_EQ(NavMeshBuilder::Build(NavMeshGeometry{}, {}, &error), nullptr);
    EXPECT_EQ(error, "no geometry");
    NavMeshGeometry walls;
    walls.AddBox({0, 0.5f, 0}, {4, 1, 4}, Kind::Obstacle);
    EXPECT_EQ(NavMeshBuilder::Build(walls, {}, &error), nullptr);
    EXPECT_EQ(error, "no walkable surface");
    NavMeshBuildSettings bad;
    bad.cellSize = 0;
    EXPECT_EQ(NavMeshBuilder::Build(Floor(), bad, &error), nullptr);
    EXPECT_EQ(error, "settings out of range");
}

// A wall across the floor with a 1.2-wide door: open for a thin agent, closed for one wider
// than the door.
TEST(NavMesh, AgentRadiusClosesDoorsNarrowerThanTheAgent) {
    NavMeshGeometry geometry = Floor();
    geometry.AddBox({0, 0.5f, -3.3f}, {1, 1, 5.4f}, Kind::Obstacle);  // z -6..-0.6
    geometry.AddBox({0, 0.5f, 3.3f}, {1, 1, 5.4f}, Kind::Obstacle);   // z 0.6..6
    NavMeshPath path;
    NavMeshBuildSettings thin;
    thin.agentRadius = 0.3f;
    auto thinMesh = Bake(geometry, thin);
    ASSERT_NE(thinMesh, nullptr);
    EXPECT_EQ(thinMesh->CalculatePath({-4, 0, 3}, {4, 0, 3}, path), NavStatus::Success);
    // Through the door, not round the wall's end.
    EXPECT_TRUE(std::any_of(path.corners.begin(), path.corners.end(),
                            [](Vector3 c) { return std::abs(c.z) < 0.4f; }));
    NavMeshBuildSettings wide;
    wide.agentRadius = 0.7f;
    auto wideMesh = Bake(geometry, wide);
    ASSERT_NE(wideMesh, nullptr);
    EXPECT_EQ(wideMesh->CalculatePath({-4, 0, 3}, {4, 0, 3}, path), NavStatus::NoPath);
}

}  // namespace
