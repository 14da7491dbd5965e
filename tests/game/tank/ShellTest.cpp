// Shell flight, hits and effects on the real shell templates, without a room: what every
// client shows. Damage reports (hit authority) are in ShellDamageTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BodyFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "game/tank/QuaternionExtensions.h"
#include "game/tank/Shell0.h"
#include "game/tank/Shell1.h"
#include "game/tank/Shell2.h"
#include "game/tank/Shell2child.h"
#include "game/tank/Shell3.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"

namespace zephurra::test {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

WeaponParam Weapon(float range, float speed, float power = 300) {
    WeaponParam wp;
    wp.range = range;
    wp.speed = speed;
    wp.power = power;
    return wp;
}

// Every active object of that name.
std::vector<GameObject*> Named(const std::string& name) {
    std::vector<GameObject*> found;
    for (auto* t : engine::Object::FindObjectsOfType<engine::Transform>()) {
        if (t->gameObject()->name == name)
            found.push_back(t->gameObject());
    }
    return found;
}

class ShellTest : public BodyFixture {
  protected:
    // A tank body standing at `at`, of a tank on `team` (the tank itself does nothing here).
    TankEntity* Body(Vector3 at, int team) {
        GameObject* body = Make("TankEntity", at);
        GameObject* owner = GameObject::Create("Tank");
        Tank* tank = owner->AddComponent<Tank>();
        tank->SetEnabled(false);
        tank->teamID = team;
        tank->ID = 100 + team;
        auto* entity = body->GetComponent<TankEntity>();
        entity->setTank(tank);
        return entity;
    }

    template <typename T>
    T* Fire(const std::string& name, Vector3 from, Quaternion rotation, int team, Vector3 target,
            const WeaponParam& wp) {
        GameObject* object = Make(name, from, rotation);
        T* shell = object != nullptr ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(shell, nullptr) << name;
        if (shell != nullptr)
            shell->init(nullptr, team, target, wp);
        return shell;
    }

    engine::LogCapture log;
};

TEST_F(ShellTest, StraightShellFliesItsRangeAndShowsTheMissEffectThere) {
    ASSERT_TRUE(mounted);
    const Vector3 barrel{0, 0.5f, 0};
    engine::Ref<Shell0> shell =
        Fire<Shell0>("Shell0", barrel, Quaternion::identity, 0, {0, 0, 5}, Weapon(5, 8));
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->velocity(), (Vector3{0, 0, 8}));
    EXPECT_EQ(shell->gameObject()->layer(), GameLayers::Shell);

    // 0.625 s is 18.75 frames: alive after 18, gone in the 19th.
    Step(18);
    ASSERT_TRUE(shell);
    EXPECT_NEAR(shell->transform()->position().z, 18 * 8.0f / 30.0f, 1e-3f);
    EXPECT_TRUE(Named("MissEffect").empty());
    Step();
    EXPECT_FALSE(shell);
    const auto miss = Named("MissEffect");
    ASSERT_EQ(miss.size(), 1u);
    EXPECT_TRUE(Named("HitEffect").empty());
    const Vector3 where = miss[0]->transform()->position();
    EXPECT_NEAR(where.x, 0.0f, 1e-4f);
    EXPECT_NEAR(where.y, 0.5f, 1e-4f);
    // About 5 units out: short of it by less than one frame's step.
    EXPECT_LE(where.z, 5.0f + 1e-4f);
    EXPECT_GT(where.z, 5.0f - 8.0f / 30.0f);

    // The trail was left behind and goes after 0.8 s, the effect after 1 s.
    const auto trails = Named("trail");
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]->transform()->parent(), nullptr);
    Step(25);  // 0.83 s
    EXPECT_TRUE(Named("trail").empty());
    EXPECT_EQ(Named("MissEffect").size(), 1u);
    Step(6);  // 1.03 s
    EXPECT_TRUE(Named("MissEffect").empty());
}

TEST_F(ShellTest, PassesThroughAFriendAndHitsTheEnemyBehind) {
    Body({0, 0, 2}, 0);
    Body({0, 0, 4.5f}, 1);
    engine::Ref<Shell0> shell =
        Fire<Shell0>("Shell0", {0, 0.3f, 0}, Quaternion::identity, 0, {0, 0, 6}, Weapon(8, 8));
    ASSERT_TRUE(shell);
    // Through the friend (its box spans z 1.5..2.5) without stopping.
    Step(10);
    ASSERT_TRUE(shell);
    EXPECT_GT(shell->transform()->position().z, 2.5f);
    EXPECT_TRUE(Named("HitEffect").empty());
    // The enemy's box starts at z = 4.
    Step(10);
    EXPECT_FALSE(shell);
    const auto hits = Named("HitEffect");
    ASSERT_EQ(hits.size(), 1u);
    const Vector3 at = hits[0]->transform()->position();
    EXPECT_LT(at.z, 4.0f);
    EXPECT_GT(at.z, 4.0f - 8.0f / 30.0f - 0.25f - 1e-3f);
    // A tank hit shows the effect along the shell's flight.
    EXPECT_EQ(hits[0]->transform()->up(), Vector3::forward);
    EXPECT_TRUE(Named("MissEffect").empty());
}

TEST_F(ShellTest, WallsStopTheSweepButBreakablesAreLeftToTheCollisionReport) {
    // A breakable crate at z 2 (no room here: it is not destroyed), a wall at z 5.
    GameObject* crate = GameObject::Create("crate");
    crate->tag = "Breakable";
    crate->SetLayer(GameLayers::MapObj);
    crate->transform()->SetPosition({0, 0.3f, 2});
    crate->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
    GameObject* wall = GameObject::Create("wall");
    wall->SetLayer(GameLayers::MapObj);
    wall->transform()->SetPosition({1, 0.3f, 5});
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});

    engine::Ref<Shell0> toCrate =
        Fire<Shell0>("Shell0", {0, 0.3f, 0}, Quaternion::identity, 0, {0, 0, 6}, Weapon(8, 8));
    engine::Ref<Shell0> toWall =
        Fire<Shell0>("Shell0", {1, 0.3f, 0}, Quaternion::identity, 0, {1, 0, 6}, Weapon(8, 8));
    for (int i = 0; i < 30 && (toCrate || toWall); ++i)
        Step();
    EXPECT_FALSE(toCrate);
    EXPECT_FALSE(toWall);
    const auto hits = Named("HitEffect");
    ASSERT_EQ(hits.size(), 2u);
    for (GameObject* hit : hits) {
        const Vector3 at = hit->transform()->position();
        if (at.x < 0.5f) {
            // The contact with the crate's face, turned to its normal.
            EXPECT_NEAR(at.z, 1.6f, 0.15f);
            EXPECT_LT(hit->transform()->up().z, -0.9f);
        } else {
            // Swept: just short of the wall (its face at z 4.5).
            EXPECT_LT(at.z, 4.5f - 0.25f + 1e-3f);
            EXPECT_GT(at.z, 4.5f - 0.25f - 8.0f / 30.0f - 1e-3f);
        }
    }
    // Only the master destroys breakables; without a room this client is not the master.
    Step();
    EXPECT_TRUE(crate->IsAlive());
}

TEST_F(ShellTest, LobbedShellArcsOntoTheTarget) {
    Ground();
    const Vector3 barrel{0, 0.5f, 0};
    const Vector3 target{1, 0, 6};
    // The turret has pitched the barrel up 30 degrees toward the target's direction.
    const Quaternion aim =
        Quaternion::LookRotation(Vector3{1, 0, 6}) * Quaternion::Euler(-30, 0, 0);
    engine::Ref<Shell1> shell = Fire<Shell1>("Shell1", barrel, aim, 0, target, Weapon(5, 8));
    ASSERT_TRUE(shell);
    EXPECT_NEAR(shell->launchAngle(), 30.0f, 1e-3f);
    const Vector3 v = shell->launchVelocity();
    EXPECT_NEAR(std::atan2(v.x, v.z), std::atan2(1.0f, 6.0f), 1e-4f);
    float peak = 0.0f;
    for (int i = 0; i < 60 && shell; ++i) {
        Step();
        if (shell)
            peak = std::max(peak, shell->transform()->position().y);
    }
    EXPECT_FALSE(shell);
    EXPECT_GT(peak, 1.2f);  // a real arc, not a straight shot
    const auto hits = Named("HitEffectLarge");
    ASSERT_EQ(hits.size(), 1u);
    const Vector3 at = hits[0]->transform()->position();
    EXPECT_LT(std::hypot(at.x - target.x, at.z - target.z), 1.0f);
    EXPECT_FALSE(log.Contains("!!"));
}

TEST_F(ShellTest, LobbedShotThatCannotArcIsDroppedWithoutEffect) {
    struct Case {
        const char* name;
        Quaternion barrel;
        Vector3 target;
    };
    const Case cases[] = {
        {"level barrel, target at its height", Quaternion::identity, {0, 0.5f, 6}},
        {"target above the line of the barrel", Quaternion::Euler(-10, 0, 0), {0, 3.0f, 5}},
        {"target straight below", Quaternion::Euler(-30, 0, 0), {0, -2, 0}},
    };
    for (const Case& c : cases) {
        log.Clear();
        engine::Ref<Shell1> shell =
            Fire<Shell1>("Shell1", {0, 0.5f, 0}, c.barrel, 0, c.target, Weapon(5, 8));
        ASSERT_TRUE(shell) << c.name;
        EXPECT_EQ(log.Count("!!"), 1u) << c.name;
        EXPECT_TRUE(shell->finished()) << c.name;
        Step();
        EXPECT_FALSE(shell) << c.name;
        Step(40);
        EXPECT_TRUE(Named("HitEffectLarge").empty()) << c.name;
        EXPECT_TRUE(Named("MissEffect").empty()) << c.name;
    }
}

TEST_F(ShellTest, PelletsFanOutAndRunOutOnTheirOwnClock) {
    // Range 30 at speed 8: the shell lives 3.75 s, longer than its pellets' 2 s.
    engine::Ref<Shell2> shell =
        Fire<Shell2>("Shell2", {0, 0.3f, 0}, Quaternion::identity, 0, {0, 0, 5}, Weapon(30, 8));
    ASSERT_TRUE(shell);
    EXPECT_NEAR(shell->sec, 3.75f, 1e-5f);
    auto pellets = shell->GetComponentsInChildren<Shell2child>();
    ASSERT_GE(pellets.size(), 3u);
    std::vector<engine::Ref<Shell2child>> refs(pellets.begin(), pellets.end());
    Step(15);  // 0.5 s: each pellet 5 units along its own direction
    for (auto& ref : refs) {
        ASSERT_TRUE(ref);
        const Vector3 travelled = ref->transform()->position() - Vector3{0, 0.3f, 0};
        EXPECT_NEAR(travelled.magnitude(), 5.0f, 1e-3f);
        EXPECT_NEAR(Vector3::Angle(travelled, ref->transform()->forward()), 0.0f, 0.01f);
    }
    EXPECT_EQ(shell->transform()->position(), (Vector3{0, 0.3f, 0}));
    Step(46);  // 2.03 s
    for (auto& ref : refs)
        EXPECT_FALSE(ref);
    // Their misses and trails stay under the shell.
    EXPECT_EQ(Named("MissEffectSmall").size(), refs.size());
    for (GameObject* miss : Named("MissEffectSmall"))
        EXPECT_EQ(miss->transform()->parent(), shell->transform());
    for (GameObject* trail : Named("Trail"))
        EXPECT_EQ(trail->transform()->parent(), shell->transform());
    ASSERT_TRUE(shell);
    Step(52);  // 3.77 s
    EXPECT_FALSE(shell);
    EXPECT_TRUE(Named("MissEffectSmall").empty());
}

TEST_F(ShellTest, HitAuthorityWithoutARoom) {
    struct Case {
        const char* name;
        const char* templateName;
        VIEW view;
        bool authority;
    };
    const Case cases[] = {
        {"weapon 0 in the tutorial", "Shell0", VIEW::TutorialView, true},
        {"weapon 3 in the tutorial", "Shell3", VIEW::TutorialView, false},
        {"weapon 0 in battle, no tank", "Shell0", VIEW::GameView, false},
        {"spread shell in the tutorial", "Shell2", VIEW::TutorialView, false},
    };
    for (const Case& c : cases) {
        ViewManager::currentView = c.view;
        GameObject* object = Make(c.templateName);
        ASSERT_NE(object, nullptr) << c.name;
        auto* shell = object->GetComponent<Shell>();
        shell->init(nullptr, 0, {0, 0, 5}, Weapon(5, 8));
        EXPECT_EQ(shell->hasAuthority(), c.authority) << c.name;
        EXPECT_EQ(shell->ownerID(), -1) << c.name;
    }
}

TEST(QuaternionExtensions, SphericalAnglesRebuildTheDirection) {
    const Quaternion rotations[] = {
        Quaternion::identity,           Quaternion::Euler(-30, 0, 0),
        Quaternion::Euler(-30, 45, 0),  Quaternion::Euler(20, -120, 10),
        Quaternion::Euler(-89, 200, 0),
    };
    for (const Quaternion& q : rotations) {
        const Vector3 forward = QuaternionExtensions::Forward(q);
        EXPECT_EQ(forward, q * Vector3::forward);
        EXPECT_EQ(QuaternionExtensions::Right(q), q * Vector3::right);
        EXPECT_EQ(QuaternionExtensions::Up(q), q * Vector3::up);
        const auto angles = QuaternionExtensions::ToForwardAzimuthElevation(q);
        const Vector3 rebuilt = QuaternionExtensions::FromAzimuthElevation(angles);
        EXPECT_NEAR(Vector3::Distance(rebuilt, forward), 0.0f, 1e-4f);
        EXPECT_NEAR(angles.x, std::acos(forward.z), 1e-5f);
    }
    // Straight ahead lies on the axis (the second angle then reads a quarter turn, harmless
    // since sin 0 = 0); straight up is a quarter turn from it.
    const auto ahead = QuaternionExtensions::ToForwardAzimuthElevation(Quaternion::identity);
    EXPECT_FLOAT_EQ(ahead.x, 0.0f);
    const auto up = QuaternionExtensions::ToUpAzimuthElevation(Quaternion::identity);
    EXPECT_NEAR(up.x, engine::Mathf::PI / 2, 1e-6f);
    EXPECT_NEAR(up.y, engine::Mathf::PI / 2, 1e-6f);
    const auto down = QuaternionExtensions::ToAzimuthElevation(Quaternion::identity, Vector3::down);
    EXPECT_NEAR(down.y, -engine::Mathf::PI / 2, 1e-6f);
    // A direction a hair longer than 1 gives angles, not NaN.
    const auto longer =
        QuaternionExtensions::ToAzimuthElevation(Quaternion::identity, Vector3{0, 0, 1.0000001f});
    EXPECT_FALSE(std::isnan(longer.x));
}

}  // namespace
}  // namespace zephurra::test
