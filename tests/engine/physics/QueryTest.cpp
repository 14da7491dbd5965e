/*
 * Checks ray casts, sphere casts and overlap queries against distances that can be worked out by
 * hand. QueryTest places a row of boxes before each test, and the tests cast along or beside that
 * row or add objects of their own away from it. No test here steps the engine, so each expected
 * result also depends on queries picking up new objects, moved transforms and changed fields
 * without a simulation step. Layer masks keep the boxes a test does not want out of its casts.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RaycastHit;

// The two layers differ from each other and from Default, so a mask can pick out or drop one box
// of the row by itself.
constexpr int kWall = 8;
constexpr int kTrigger = 9;

// A unit box reaches 0.5 to each side of its centre, so a ray from the origin along +Z meets its
// face at the centre's z less 0.5: 2.5 for the trigger, 4.5 for near, 9.5 for far.
class QueryTest : public PhysicsTest {
  protected:
    // Unit boxes along +Z from the origin: "Ignore Raycast" at 1, a trigger at 3, "near" at 5
    // on Default, "far" at 10 on layer 8.
    void SetUp() override {
        trigger = Box("trigger", {0, 0, 3}, Vector3::one, kTrigger, true);
        near = Box("near", {0, 0, 5});
        far = Box("far", {0, 0, 10}, Vector3::one, kWall);
        // Layer 2 is the one the default raycast mask leaves out. This box stands in front of the
        // others, so it would be the first hit in every forward cast from the origin if the mask
        // let it through.
        ignored = Box("ignored", {0, 0, 1}, Vector3::one, 2);
    }
    engine::BoxCollider* trigger = nullptr;
    engine::BoxCollider* near = nullptr;
    engine::BoxCollider* far = nullptr;
    engine::BoxCollider* ignored = nullptr;
};

// Runs one table of casts through both Raycast overloads, changing the origin, length, mask and
// trigger setting from row to row.
TEST_F(QueryTest, RaycastPicksTheNearestColliderTheMaskAndTriggerSettingAllow) {
    struct Case {
        const char* name;
        Vector3 origin;
        float maxDistance;
        int mask;
        bool hitTriggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    // Clears the trigger's bit and keeps the rest, so the trigger is skipped by layer even while
    // queriesHitTriggers is on.
    const int allButTrigger = Physics::DefaultRaycastLayers & ~(1 << kTrigger);
    // The length 4.4 stops just short of near's face at 4.5. Starting at z = 5, inside near, the
    // ray goes on to far's face at 9.5, a distance of 4.5. At x = 0.6 it passes the boxes, whose
    // sides end at 0.5.
    const Case cases[] = {
        {"default mask hits the trigger",
         {0, 0, 0},
         Physics::infinity,
         Physics::DefaultRaycastLayers,
         true,
         "trigger",
         2.5f},
        {"triggers off",
         {0, 0, 0},
         Physics::infinity,
         Physics::DefaultRaycastLayers,
         false,
         "near",
         4.5f},
        {"mask skips the trigger layer",
         {0, 0, 0},
         Physics::infinity,
         allButTrigger,
         true,
         "near",
         4.5f},
        {"only layer 8", {0, 0, 0}, Physics::infinity, 1 << kWall, true, "far", 9.5f},
        {"all layers include Ignore Raycast",
         {0, 0, 0},
         Physics::infinity,
         Physics::AllLayers,
         true,
         "ignored",
         0.5f},
        {"too short", {0, 0, 0}, 4.4f, allButTrigger, true, nullptr, 0},
        {"starts inside near: near is not hit",
         {0, 0, 5},
         Physics::infinity,
         Physics::DefaultRaycastLayers,
         true,
         "far",
         4.5f},
        {"misses to the side",
         {0.6f, 0, 0},
         Physics::infinity,
         Physics::AllLayers,
         true,
         nullptr,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is a global switch, so every row sets it and none depends on the row before.
        Physics::queriesHitTriggers = c.hitTriggers;
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, Vector3::forward, hit, c.maxDistance, c.mask);
        // The overload without a hit result must give the same answer as the one that fills it in.
        EXPECT_EQ(Physics::Raycast(c.origin, Vector3::forward, c.maxDistance, c.mask), found);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        // ASSERT leaves the test on a miss, so the lines below do not follow a collider that was
        // never set.
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_EQ(hit.transform(), hit.collider->transform());
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.x, c.origin.x, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }
}

// The ray starts at z = -2, which adds 2 to each distance from the origin: the trigger's face at
// 2.5 becomes 4.5 and far's at 9.5 becomes 11.5. The last cast runs at y = 5, above the whole row.
TEST_F(QueryTest, RaycastAllListsEveryColliderOnceNearestFirst) {
    const auto hits = Physics::RaycastAll(engine::Ray({0, 0, -2}, {0, 0, 1}), 100.0f);
    ASSERT_EQ(hits.size(), 3u);  // Ignore Raycast is left out by the default mask
    EXPECT_EQ(hits[0].collider, trigger);
    EXPECT_EQ(hits[1].collider, near);
    EXPECT_EQ(hits[2].collider, far);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 11.5f, 1e-4f);
    EXPECT_TRUE(Physics::RaycastAll({0, 5, 0}, Vector3::forward).empty());
}

TEST_F(QueryTest, QueriesSeeTransformsAndFieldsChangedByCodeAtOnce) {
    RaycastHit hit;
    // Only near is on layer 0, so the other boxes of the row cannot answer these casts.
    const int mask = 1 << 0;
    near->transform()->SetPosition({0, 0, 7});
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 100.0f, mask));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

    // World scale and centre: a child of a scaled, turned parent.
    engine::GameObject* parent = engine::GameObject::Create("parent");
    parent->transform()->SetLocalScale({2, 2, 2});
    // The local position is set afresh on the next line, so the offset from the new parent does
    // not depend on where near stood before.
    near->transform()->SetParent(parent->transform(), false);
    near->transform()->SetLocalPosition({0, 0, 3});  // 6 along the parent's forward
    parent->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // local +Z -> +X
    near->center = {0, 0, 0.5f};  // one unit along world +X once scaled
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::right, hit, 100.0f, mask));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);  // centre 7, half size 1
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);

    // The parent's scale doubles the depth of 0.5 to 1, so the face moves from 6 to 7 - 0.5 = 6.5
    // while the centre stays at 7.
    near->size = {1, 1, 0.5f};  // half depth 0.5 along world X
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::right, hit, 100.0f, mask));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

    // The ray, mask and length are those of the hit just above, so only the deactivation can turn
    // it into a miss.
    near->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::right, 100.0f, mask));
}

// The colliders sit on the children and the Rigidbody on the parent, so a hit has to name the
// child as collider and still find the parent's body.
TEST_F(QueryTest, HitsOnABodysChildrenNameTheChildAndItsRigidbody) {
    // A body at x = 20 with two children on different layers, side by side along Z.
    engine::GameObject* tank = engine::GameObject::Create("tank");
    tank->transform()->SetPosition({20, 0, 0});
    auto* body = tank->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    engine::GameObject* hull = engine::GameObject::Create("hull", tank->transform());
    hull->SetLayer(10);
    hull->AddComponent<engine::BoxCollider>();
    engine::GameObject* turret = engine::GameObject::Create("turret", tank->transform());
    turret->SetLayer(11);
    turret->transform()->SetLocalPosition({0, 0, 2});
    turret->AddComponent<engine::SphereCollider>();

    RaycastHit hit;
    // The sphere's default radius of 0.5 puts its top at y = 0.5, which is 4.5 below the ray's
    // start.
    ASSERT_TRUE(Physics::Raycast({20, 5, 2}, Vector3::down, hit, 100.0f, 1 << 11));
    EXPECT_EQ(hit.collider->name(), "turret");
    EXPECT_EQ(hit.rigidbody(), body);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // Layer 10 only: the turret above the hull's column is not hit, the hull is.
    EXPECT_FALSE(Physics::Raycast({20, 5, 2}, Vector3::down, 100.0f, 1 << 10));
    ASSERT_TRUE(Physics::Raycast({20, 5, 0}, Vector3::down, hit, 100.0f, 1 << 10));
    EXPECT_EQ(hit.collider->name(), "hull");

    // Only the parent is moved, and the cast at the new place must still find the turret, so the
    // children's shapes have to follow it.
    tank->transform()->SetPosition({30, 0, 0});
    ASSERT_TRUE(Physics::Raycast({30, 5, 2}, Vector3::down, hit, 100.0f, 1 << 11));
    EXPECT_EQ(hit.collider->name(), "turret");
}

// The distance is how far the sphere's centre travels before it touches, so a head-on hit comes
// one radius sooner than a ray's: 4.5 - 0.5 = 4.0 for near.
TEST_F(QueryTest, SphereCastTouchesWithinItsRadiusAndIgnoresWhatItStartsIn) {
    struct Case {
        const char* name;
        Vector3 origin;
        float radius;
        int mask;
        const char* expected;
        float distance;
    };
    const int solid = 1 << 0 | 1 << kWall;
    // At x = 0.9 the centre is 0.4 beside the box's edge, so the sphere touches when it is
    // sqrt(0.25 - 0.16) = 0.3 short of the face: 4.5 - 0.3 = 4.2. At x = 1.1 the gap of 0.6
    // exceeds the radius. From z = 4.2 the sphere already reaches 4.7, inside near, so far is hit
    // after 9.5 - 0.5 - 4.2 = 4.8.
    const Case cases[] = {
        {"head on", {0, 0, 0}, 0.5f, solid, "near", 4.0f},
        {"grazing the edge", {0.9f, 0, 0}, 0.5f, solid, "near", 4.2f},
        {"passes beside", {1.1f, 0, 0}, 0.5f, solid, nullptr, 0},
        {"trigger on its layer", {0, 0, 0}, 0.5f, 1 << kTrigger, "trigger", 2.0f},
        {"starts overlapping near", {0, 0, 4.2f}, 0.5f, solid, "far", 4.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found =
            Physics::SphereCast(c.origin, c.radius, Vector3::forward, hit, 100.0f, c.mask);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.collider->name(), c.expected);
        // Box edges are rounded by Bullet's margin (0.04), which a grazing sphere feels.
        const bool edge = c.origin.x != 0.0f;
        EXPECT_NEAR(hit.distance, c.distance, edge ? 0.04f : 2e-3f);
        // Head on, the contact lies one radius ahead of the centre. At an edge the contact is off
        // to the side and the normal slants, so neither check would hold there.
        if (!edge) {
            EXPECT_NEAR(hit.point.z, c.origin.z + c.distance + c.radius, 2e-3f);
            EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        }
    }
}

TEST_F(QueryTest, MeshAndCapsuleCollidersAreHitWhereTheirShapesAre) {
    // A 10 x 10 ground quad at y = -1, under a capsule standing at x = 3.
    auto* ground = engine::GameObject::Create("ground")->AddComponent<engine::MeshCollider>();
    ground->transform()->SetPosition({0, -1, 0});
    ASSERT_TRUE(
        ground->SetMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}));
    // The mesh has one vertex, so index 1 does not exist. The quad set before must survive the
    // refusal, since the rays below still expect to hit it.
    EXPECT_FALSE(ground->SetMesh({{0, 0, 0}}, {0, 0, 1}));  // index out of range: refused
    auto* capsule = engine::GameObject::Create("capsule")->AddComponent<engine::CapsuleCollider>();
    capsule->transform()->SetPosition({3, 0, 0});
    capsule->transform()->SetLocalScale({1, 2, 1});  // height 2 -> 4: top at y = 2

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 6.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, -3, 0}, Vector3::up, hit));  // from below: both faces
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider, capsule);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    // The scale stretches only y, so the side stays 0.5 from the axis and is met at 3 - 0.5 = 2.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::right, hit));
    EXPECT_EQ(hit.collider, capsule);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);

    // The sphere reaches back to z = 0.4, past the capsule's side at 0.5. Its lowest point is y =
    // -0.5, clear of the ground at -1, so the capsule is the single result.
    const auto found = Physics::OverlapSphere({3, 0, 0.9f}, 0.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], capsule);
}

}  // namespace
}  // namespace physics_test
