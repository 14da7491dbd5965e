#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Physics;

class ReportTest : public PhysicsTest {};

// A kinematic box moved by its transform, 0.1 a frame along +X from x = -3, through a
// static trigger at the origin.
TEST_F(ReportTest, KinematicBodyThroughATriggerEntersOnceAndExitsOnceBeforeFixedUpdate) {
    auto* zone = Box("zone", {0, 0, 0}, Vector3::one, 0, true);
    zone->gameObject()->AddComponent<Reporter>(&log, true);
    // The mover's collider is a child; its rigidbody's object hears the reports too.
    engine::GameObject* mover = engine::GameObject::Create("mover");
    mover->transform()->SetPosition({-3, 0, 0});
    mover->AddComponent<engine::Rigidbody>()->isKinematic = true;
    mover->AddComponent<Reporter>(&log);
    engine::GameObject* part = engine::GameObject::Create("part", mover->transform());
    part->AddComponent<engine::BoxCollider>();
    part->AddComponent<Reporter>(&log);

    for (int i = 0; i < 60; ++i) {
        mover->transform()->Translate({0.1f, 0, 0});
        engine.Step(1.0f / 30.0f);
    }
    EXPECT_EQ(Count(log, "enter", "zone"), 1);
    EXPECT_EQ(Count(log, "exit", "zone"), 1);
    EXPECT_EQ(Count(log, "enter", "part"), 1);
    EXPECT_EQ(Count(log, "exit", "part"), 1);
    EXPECT_EQ(Count(log, "enter", "mover"), 1);
    EXPECT_EQ(Count(log, "exit", "mover"), 1);
    float enterTime = -1;
    float exitTime = -1;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Entry& e = log[i];
        if (e.self == "zone" && (e.what == "enter" || e.what == "exit")) {
            EXPECT_EQ(e.other, "part");
            (e.what == "enter" ? enterTime : exitTime) = e.fixedTime;
            // The zone's FixedUpdate of the same step comes after the report.
            bool fixedAfter = false;
            for (std::size_t j = i + 1; j < log.size() && !fixedAfter; ++j)
                fixedAfter = log[j].what == "fixed" && log[j].fixedTime == e.fixedTime;
            EXPECT_TRUE(fixedAfter);
        }
        if (e.self == "mover" && e.what != "fixed") {
            EXPECT_EQ(e.other, "zone");
        }
    }
    // Touching from x = -1 (frame 20) to x = 1 (frame 40), a frame being 0.0333 s.
    EXPECT_NEAR(enterTime, 20.0f / 30.0f, 0.05f);
    EXPECT_NEAR(exitTime, 40.0f / 30.0f, 0.05f);
}

TEST_F(ReportTest, FallingBodyReportsOneCollisionWithPointNormalAndVelocity) {
    auto* ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    ground->gameObject()->AddComponent<Reporter>(&log);
    auto* ball = Sphere("ball", {0, 2, 0});
    Body(ball);
    ball->gameObject()->AddComponent<Reporter>(&log);
    Run(60);

    ASSERT_EQ(Count(log, "collision", "ball"), 1);
    ASSERT_EQ(Count(log, "collision", "ground"), 1);
    for (const Entry& e : log) {
        const engine::Collision& c = e.collision;
        ASSERT_GE(c.contactCount(), 1);
        const engine::ContactPoint contact = c.GetContact(0);
        EXPECT_NEAR(contact.point.x, 0.0f, 0.02f);
        EXPECT_NEAR(contact.point.y, 0.0f, 0.05f);
        EXPECT_LE(contact.separation, engine::PhysicsWorld::kContactOffset);
        if (e.self == "ball") {
            EXPECT_EQ(c.collider, ground);
            EXPECT_EQ(c.rigidbody(), nullptr);
            EXPECT_EQ(contact.thisCollider, ball);
            EXPECT_NEAR(contact.normal.y, 1.0f, 1e-3f);  // away from the ground, toward the ball
            // Dropped 1.5 m: about 5.4 m/s, the ground's velocity relative to the ball is up.
            EXPECT_NEAR(c.relativeVelocity.y, 5.4f, 0.3f);
        } else {
            EXPECT_EQ(c.collider, ball);
            EXPECT_EQ(c.gameObject(), ball->gameObject());
            EXPECT_EQ(contact.thisCollider, ground);
            EXPECT_NEAR(contact.normal.y, -1.0f, 1e-3f);
            EXPECT_NEAR(c.relativeVelocity.y, -5.4f, 0.3f);
        }
    }
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);  // at rest on the ground
}

TEST_F(ReportTest, IgnoredLayerPairsMakeNoContactsAndNoReports) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    Physics::IgnoreLayerCollision(9, 8);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));

    auto* ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10}, 8);
    ground->gameObject()->AddComponent<Reporter>(&log);
    auto* zone = Box("zone", {0, -3, 0}, {4, 1, 4}, 8, true);
    zone->gameObject()->AddComponent<Reporter>(&log);
    auto* ghost = Sphere("ghost", {0, 1, 0}, 0.5f, 9);  // falls through both
    Body(ghost);
    auto* ball = Sphere("ball", {3, 1, 0}, 0.5f, 0);  // lands
    Body(ball);
    Run(40);

    EXPECT_LT(ghost->transform()->position().y, -4.0f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].other, "ball");
    // Queries ignore the matrix.
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, 10.0f, 1 << 8));
}

TEST_F(ReportTest, ReportsStopForCollidersDeactivatedOrDestroyedByAHandler) {
    // One kinematic "shell" trigger sweeps into two targets at once. The first target to hear
    // of it deactivates the shell; the second target and the shell itself then hear nothing.
    class Breaker : public engine::Component {
      public:
        explicit Breaker(std::vector<Entry>* log) : log_(log) {}
        void OnTriggerEnter(engine::Collider* other) override {
            log_->push_back({"enter", name(), other->name(), 0, {}});
            other->gameObject()->SetActive(false);
            Destroy(gameObject());
        }

      private:
        std::vector<Entry>* log_;
    };
    Box("a", {0, 0, 0})->gameObject()->AddComponent<Breaker>(&log);
    Box("b", {0, 0, 1})->gameObject()->AddComponent<Breaker>(&log);
    auto* shell = Box("shell", {0, 5, 0.5f}, {1, 1, 1}, 0, true);
    Body(shell, true);
    shell->gameObject()->AddComponent<Reporter>(&log);
    Run(1);
    shell->transform()->SetPosition({0, 0, 0.5f});
    Run(3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].other, "shell");
    EXPECT_FALSE(shell->gameObject()->activeSelf());
    // Back in the world it enters again, but only the target that is left: the first one was
    // destroyed by its own handler.
    shell->gameObject()->SetActive(true);
    Run(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].self, "b");
    EXPECT_EQ(Count(log, "exit", "shell"), 0);
}

TEST_F(ReportTest, DisablingAColliderLeavesWithoutExitAndReenablingEntersAgain) {
    auto* zone = Box("zone", {0, 0, 0}, Vector3::one, 0, true);
    zone->gameObject()->AddComponent<Reporter>(&log);
    auto* visitor = Sphere("visitor", {0, 0, 0});
    Body(visitor, true);
    Run(2);
    ASSERT_EQ(Count(log, "enter", "zone"), 1);
    zone->SetEnabled(false);
    Run(2);
    zone->SetEnabled(true);
    Run(2);
    EXPECT_EQ(Count(log, "exit", "zone"), 0);
    EXPECT_EQ(Count(log, "enter", "zone"), 2);
}

}  // namespace
}  // namespace physics_test
