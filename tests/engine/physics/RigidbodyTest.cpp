#include "PhysicsFixture.h"

#include "engine/core/Quaternion.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RigidbodyConstraints;

class RigidbodyTest : public PhysicsTest {};

// The way a tank drives: a dynamic box that may not turn, on a ground box, moved every frame
// by translating its transform toward a wall 4 units ahead.
TEST_F(RigidbodyTest, TransformDrivenBodyStopsAtAWallAndStaysOnTheGround) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    Box("wall", {5, 1, 0}, {1, 2, 10});  // its face at x = 4.5
    auto* hull = Box("tank", {0, 0.5f, 0}, {1, 1, 1.5f});
    auto* body = Body(hull);
    body->constraints = RigidbodyConstraints::FreezeRotation;
    const engine::Quaternion heading = engine::Quaternion::Euler(0, 90, 0);  // forward = +X
    hull->transform()->SetRotation(heading);
    hull->transform()->SetLocalScale({1, 1, 1});

    float farthest = 0;
    for (int i = 0; i < 90; ++i) {
        hull->transform()->Translate(Vector3::forward * 0.1f);  // 3 m/s along its forward
        engine.Step(1.0f / 30.0f);
        const Vector3 p = hull->transform()->position();
        farthest = std::max(farthest, p.x);
        ASSERT_GT(p.y, 0.45f) << "sank at frame " << i;
        ASSERT_LT(p.y, 0.6f) << "lifted at frame " << i;
    }
    // The hull is 1.5 long along X once turned: its front stops at the wall's face.
    EXPECT_GT(farthest, 3.5f);
    EXPECT_LT(farthest + 0.75f, 4.5f + 0.12f);
    EXPECT_LT(hull->transform()->position().x + 0.75f, 4.5f + 0.05f);
    EXPECT_EQ(hull->transform()->rotation(), heading);
}

TEST_F(RigidbodyTest, GravityVelocityAndFieldWritesApplyAtTheNextStep) {
    auto* floating = Sphere("floating", {0, 10, 0});
    auto* body = Body(floating);
    body->useGravity = false;
    body->velocity = {1, 0, 0};
    Run(30);  // one second
    EXPECT_NEAR(floating->transform()->position().x, 1.0f, 0.02f);
    EXPECT_NEAR(floating->transform()->position().y, 10.0f, 1e-4f);
    EXPECT_NEAR(body->velocity.x, 1.0f, 1e-3f);

    body->velocity = Vector3::zero;
    body->SetUseGravity(true);
    Physics::SetGravity({0, -2, 0});
    Run(30);
    EXPECT_NEAR(floating->transform()->position().y, 9.0f, 0.05f);  // 1/2 g t^2
    EXPECT_NEAR(body->velocity.y, -2.0f, 0.01f);

    body->constraints = RigidbodyConstraints::FreezePositionY;
    Run(30);
    EXPECT_NEAR(floating->transform()->position().y, 9.0f, 0.05f);
}

TEST_F(RigidbodyTest, DetectCollisionsOffFallsThroughWithoutReportsButStaysQueryable) {
    Box("ground", {0, -0.5f, 0}, {10, 1, 10})->gameObject()->AddComponent<Reporter>(&log);
    Box("zone", {0, -3, 0}, {4, 1, 4}, 0, true)->gameObject()->AddComponent<Reporter>(&log);
    auto* ball = Sphere("ball", {0, 1, 0});
    auto* body = Body(ball);
    body->SetDetectCollisions(false);
    Run(40);
    EXPECT_LT(ball->transform()->position().y, -4.0f);
    EXPECT_TRUE(log.empty());
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, -20, 0}, Vector3::up, hit, 100.0f));
    EXPECT_EQ(hit.collider, ball);
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesADynamicBody) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    auto* pusher = Box("pusher", {-2, 0.5f, 0});
    auto* kinematic = Body(pusher, true);
    auto* crate = Box("crate", {0, 0.5f, 0});
    Body(crate)->constraints = RigidbodyConstraints::FreezeRotation;
    for (int i = 1; i <= 60; ++i) {
        kinematic->MovePosition({-2 + 0.1f * static_cast<float>(i), 0.5f, 0});
        engine.Step(1.0f / 30.0f);
    }
    // The pusher went where it was sent; the crate is ahead of it, not inside it.
    EXPECT_NEAR(pusher->transform()->position().x, 4.0f, 1e-4f);
    EXPECT_GT(crate->transform()->position().x, 4.0f + 0.95f);
}

TEST_F(RigidbodyTest, ACompoundBodyFallsWithItsChildrenAndTurnsStaticWithoutItsRigidbody) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    engine::GameObject* cart = engine::GameObject::Create("cart");
    cart->transform()->SetPosition({0, 3, 0});
    // Colliders first, then the rigidbody: the colliders join it.
    for (float x : {-1.0f, 1.0f}) {
        engine::GameObject* wheel = engine::GameObject::Create("wheel", cart->transform());
        wheel->transform()->SetLocalPosition({x, 0, 0});
        wheel->AddComponent<engine::SphereCollider>();
    }
    auto* body = cart->AddComponent<engine::Rigidbody>();
    body->constraints = RigidbodyConstraints::FreezeRotation;
    Run(60);
    EXPECT_NEAR(cart->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(cart->transform()->Find("wheel")->position().x, -1.0f, 1e-3f);

    engine::Object::Destroy(body);
    Run(1);
    cart->transform()->SetPosition({0, 5, 0});  // static now: stays where code puts it
    Run(10);
    EXPECT_NEAR(cart->transform()->position().y, 5.0f, 1e-5f);
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 10, 0}, Vector3::down, hit));
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

}  // namespace
}  // namespace physics_test
