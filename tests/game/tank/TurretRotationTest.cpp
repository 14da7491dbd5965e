/*
 * Checks how a turret component turns a base and its barrels toward a point, on a real engine and
 * a small object tree. The fixture builds the tree and steps the engine once. Tests then either
 * call SetAimpoint, which turns the parts within the call, or write the component's fields and
 * step the engine, which turns them a limited amount per frame. Results are read from the
 * component's own angles and from the barrels' world forward vector, so a wrong angle and a wrong
 * transform both show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "game/tank/TurretRotation.h"

namespace zephurra {
namespace {

using engine::Vector3;

// Thirty steps make one second, so a rate in degrees a second divided by 30 gives the degrees in
// one step.
constexpr float kFrame = 1.0f / 30.0f;

// A body with a turret base and barrels above it, as the body template has them.
class TurretRotationTest : public testing::Test {
  protected:
    // The barrels are a child of the base, so they inherit its traverse and add only their own
    // pitch. Their pivot ends up 0.5 above the body, on the axis the base turns about, so
    // traversing does not move it.
    TurretRotationTest() {
        body = engine::GameObject::Create("body");
        base = engine::GameObject::Create("Turret", body->transform())->transform();
        base->SetLocalPosition({0, 0.4f, 0});
        barrels = engine::GameObject::Create("Barrels", base)->transform();
        barrels->SetLocalPosition({0, 0.1f, 0});
        turret = body->AddComponent<TurretRotation>();
        turret->SetTurretBase(base);
        turret->SetTurretBarrels(barrels);
        turret->elevation = 30;
        turret->depression = 10;
        engine.Step(kFrame);  // a frame time for the steps below
    }

    // Heading of the barrels' forward in degrees (0 = +Z, right positive) and their elevation.
    float Heading() const {
        // With x first, atan2 gives 0 along +Z and covers the full circle: a forward toward (-3,
        // -3) reads as -135, not 45.
        const Vector3 f = barrels->forward();
        return std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg;
    }
    float Elevation() const {
        // The forward vector has length one, so its y is the sine of the elevation and the result
        // stays within -90 to 90.
        const Vector3 f = barrels->forward();
        return std::asin(f.y) * engine::Mathf::Rad2Deg;
    }

    engine::Engine engine;
    engine::GameObject* body = nullptr;
    engine::Transform* base = nullptr;
    engine::Transform* barrels = nullptr;
    TurretRotation* turret = nullptr;
};

TEST_F(TurretRotationTest, SetAimpointTurnsAtOnceTowardThePoint) {
    const Vector3 pivot = barrels->position();
    turret->SetAimpoint(pivot + Vector3{-3, 1, -3});  // behind, to the left, a little up
    // At 30 frames a second this rate is 360 degrees a frame, more than the 180 that the farthest
    // heading can need.
    EXPECT_FLOAT_EQ(turret->turnRate, 10800.0f);
    EXPECT_TRUE(turret->aiming);
    EXPECT_FALSE(turret->atRest);
    EXPECT_NEAR(Heading(), -135.0f, 0.1f);
    // The square root of 18 is the level distance of the offset (-3, -3). A rise of 1 over 4.24 is
    // about 13.3 degrees, inside the limit of 30, so no clamping hides an error here.
    EXPECT_NEAR(Elevation(), std::atan2(1.0f, std::sqrt(18.0f)) * engine::Mathf::Rad2Deg, 0.1f);
    // The base only turns about its vertical axis; the barrels only pitch within it.
    EXPECT_NEAR(base->up().y, 1.0f, 1e-5f);
    // Matching right vectors mean the barrels have neither yaw nor roll of their own relative to
    // the base.
    EXPECT_NEAR(engine::Vector3::Dot(barrels->right(), base->right()), 1.0f, 1e-5f);
}

TEST_F(TurretRotationTest, FollowsTheBodyTurningUnderIt) {
    body->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    const Vector3 pivot = barrels->position();
    turret->SetAimpoint(pivot + Vector3{0, 0, 5});  // world forward, 90 degrees left of the hull
    EXPECT_NEAR(Heading(), 0.0f, 0.1f);
    // Traverse is measured from the hull and heading from the world, so 90 of hull plus -90 of
    // traverse gives the heading of 0 above.
    EXPECT_NEAR(turret->currentTraverse(), -90.0f, 0.1f);
}

// One aim offset and the angles in degrees expected once the limits are applied; the name is
// printed when a check fails.
struct LimitCase {
    const char* name;
    Vector3 offset;  // from the barrels' pivot
    float heading;
    float elevation;
};

TEST_F(TurretRotationTest, StaysWithinTraverseElevationAndDepression) {
    turret->limitTraverse = true;
    // Limits are given as positive sizes on both sides; the left one appears as -40 in the
    // expected headings.
    turret->leftTraverse = 40;
    turret->rightTraverse = 70;
    // The hull is not turned, so heading equals traverse. The point behind at (1, -10) lies at
    // about 174 degrees and stops at the right limit of 70; the steep points ask for about 84
    // degrees up or down and stop at 30 and -10.
    const LimitCase cases[] = {
        {"far right", {10, 0, 0.5f}, 70, 0},
        {"far left", {-10, 0, 0.5f}, -40, 0},
        {"behind, right side", {1, 0, -10}, 70, 0},
        {"steeply up", {0, 10, 1}, 0, 30},
        {"steeply down", {0, -10, 1}, 0, -10},
        {"inside the limits",
         {1, 1, 2},
         std::atan2(1.0f, 2.0f) * engine::Mathf::Rad2Deg,
         std::atan2(1.0f, std::sqrt(5.0f)) * engine::Mathf::Rad2Deg},
    };
    // The turret is not reset between cases, so each starts where the last ended: from 70 to -40
    // is a swing of 110 degrees that one call must complete.
    for (const LimitCase& c : cases) {
        turret->SetAimpoint(barrels->position() + c.offset);
        EXPECT_NEAR(Heading(), c.heading, 0.1f) << c.name;
        EXPECT_NEAR(Elevation(), c.elevation, 0.1f) << c.name;
    }
}

TEST_F(TurretRotationTest, TurnsAtMostTurnRateTimesFrameTime) {
    turret->SetAimpoint(barrels->position() + Vector3{0, 0, 5});
    // Written after SetAimpoint, because that call sets the rate itself. The new aim point below
    // goes straight into the field, so nothing turns until the next step.
    turret->turnRate = 90;  // 3 degrees a frame
    turret->aimPoint = barrels->position() + Vector3{5, 5, 0};
    engine.Step(kFrame);
    EXPECT_NEAR(turret->currentTraverse(), 3.0f, 1e-3f);
    EXPECT_NEAR(turret->currentElevation(), 3.0f, 1e-3f);
    // With the step above this makes 30, and 30 times 3 is the full 90 of traverse. The point asks
    // for 45 degrees of elevation, but the barrels reach their limit of 30 after ten steps and
    // stay there.
    for (int i = 0; i < 29; ++i)
        engine.Step(kFrame);
    EXPECT_NEAR(turret->currentTraverse(), 90.0f, 1e-3f);
    EXPECT_NEAR(turret->currentElevation(), 30.0f, 1e-3f);  // held at the elevation limit
}

TEST_F(TurretRotationTest, ClearAimHoldsAndRestReturnsHome) {
    turret->SetAimpoint(barrels->position() + Vector3{5, 2, 0});
    turret->ClearAim();
    for (int i = 0; i < 10; ++i)
        engine.Step(kFrame);
    EXPECT_NEAR(turret->currentTraverse(), 90.0f, 0.1f);  // held

    // What the tank does to send the turret home.
    turret->turnRate = 180;
    turret->aiming = false;
    // The flag must be cleared by hand to start the return; the component sets it again on
    // arrival, not on the way.
    turret->atRest = false;
    engine.Step(kFrame);
    EXPECT_NEAR(turret->currentTraverse(), 84.0f, 1e-3f);
    EXPECT_FALSE(turret->atRest);
    for (int i = 0; i < 14; ++i)
        engine.Step(kFrame);
    EXPECT_NEAR(turret->currentTraverse(), 0.0f, 1e-4f);
    EXPECT_NEAR(turret->currentElevation(), 0.0f, 1e-4f);
    EXPECT_TRUE(turret->atRest);
    EXPECT_EQ(base->localRotation(), engine::Quaternion::identity);
    EXPECT_EQ(barrels->localRotation(), engine::Quaternion::identity);
}

TEST_F(TurretRotationTest, FindsItsPartsByPathInAwake) {
    // Built inside a template, the fields are set before Awake runs.
    engine::Template made("T", [] {
        engine::GameObject* root = engine::GameObject::Create("T");
        engine::GameObject* t = engine::GameObject::Create("Top", root->transform());
        engine::GameObject::Create("Guns", t->transform());
        auto* r = root->AddComponent<TurretRotation>();
        // Paths start below the object that holds the component, so the root's own name is not
        // part of them.
        r->turretBasePath = "Top";
        r->turretBarrelsPath = "Top/Guns";
        return root;
    });
    engine::GameObject* copy = engine::Object::Instantiate(made);
    auto* rotation = copy->GetComponent<TurretRotation>();
    // An assertion that ends the test, because the next line reads through this pointer.
    ASSERT_NE(rotation->turretBase(), nullptr);
    EXPECT_EQ(rotation->turretBase()->name(), "Top");
    ASSERT_NE(rotation->turretBarrels(), nullptr);
    EXPECT_EQ(rotation->turretBarrels()->name(), "Guns");
}

}  // namespace
}  // namespace zephurra
