// The autopilot and its bot driver in offline battles on stage1: the pilot plays through the
// stick and the fire control only, the driver through the bot's moves and sendFire.
#include "game/bots/AI.h"
#include "game/tank/Autopilot.h"

#include <gtest/gtest.h>

#include "battle/BattleHarness.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/match/MatchPlayerData.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/AutopilotDriver.h"
#include "game/tank/Tank.h"

namespace zephurra::test {
namespace {

using engine::Vector3;

class AutopilotBattle : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(harness.Start(error)) << error;
        player.id = static_cast<int>(NetworkObjects::LocalActor());
        player.name = "pilot";
        enemy.id = -999;
        enemy.name = "target";
        enemy.isAI = true;
        enemy.team = 1;
        for (const TankSpec& s : {player, enemy})
            ASSERT_TRUE(harness.CreateTank(s));
        playerTank = harness.WaitForTank(player.id);
        enemyTank = harness.WaitForTank(enemy.id);
        ASSERT_NE(playerTank, nullptr);
        ASSERT_NE(enemyTank, nullptr);
        // The target stands and takes it: its bot driver is off.
        if (AI* driver = enemyTank->GetComponent<AI>())
            driver->SetEnabled(false);
        BattleHarness::AddRoster({player, enemy}, player.id);
        BattleHarness::SetPlaying();
    }

    // Puts a tank and its body at a place on the ground, facing +z.
    static void Place(Tank* tank, Vector3 at) {
        tank->transform()->SetPositionAndRotation(at, engine::Quaternion::identity);
        tank->entitiy()->SetPositionAndRotation(at, engine::Quaternion::identity);
    }

    int KillsOf(int id) { return MatchPlayerData::FindById(id)->kill; }

    BattleHarness harness{BattleHarness::Options{}};
    TankSpec player, enemy;
    Tank* playerTank = nullptr;
    Tank* enemyTank = nullptr;
};

TEST_F(AutopilotBattle, PlaysTheLocalTankThroughTheStickAndTapsOnTheEnemy) {
    Place(playerTank, {0, 0, -2});
    Place(enemyTank, {0, 0, 2});
    auto* pilot = engine::GameObject::Create("pilot")->AddComponent<Autopilot>(4);

    bool steered = false;
    const Vector3 start = playerTank->transform()->position();
    ASSERT_TRUE(harness.RunUntil([&] {
        steered = steered || engine::VirtualInput::GetAxis("Horizontal") != 0;
        return enemyTank->isDead;
    }));
    // A tap already on its way when the target fell still fires.
    harness.StepFrames(3);
    EXPECT_TRUE(steered);
    EXPECT_GT(Vector3::Distance(playerTank->transform()->position(), start), 0.1f);
    // Five hits of 300 take 1500, every shot a tap on the enemy (the tank turns down a tap
    // within 0.25 s of its last shot, or of its start).
    EXPECT_EQ(pilot->autoAims(), 0);
    EXPECT_GE(harness.tally().fires, 5);
    EXPECT_LE(harness.tally().fires, pilot->taps());
    EXPECT_GE(harness.tally().damages, 5);
    EXPECT_EQ(KillsOf(player.id), 1);
}

TEST_F(AutopilotBattle, AutoAimsFromTheAttackZoneWhenTheEnemyIsCoveredOnScreen) {
    Place(playerTank, {0, 0, -2});
    Place(enemyTank, {0, 0, 2});
    // A panel over all but the lowest 400 pixels, where the attack zone lies.
    engine::GameObject* overlay = engine::UiFactory::CreateCanvas("Overlay", 10);
    engine::Image* panel = engine::UiFactory::CreateImage("panel", overlay->transform(), {});
    engine::UiFactory::Place(*panel->GetComponent<engine::RectTransform>(), {0, 0}, {1, 1},
                             {0.5f, 0.5f}, {0, 200}, {0, -400});
    auto* pilot = engine::GameObject::Create("pilot")->AddComponent<Autopilot>(4);

    ASSERT_TRUE(harness.RunUntil([&] { return enemyTank->isDead; }));
    EXPECT_EQ(pilot->taps(), 0);
    EXPECT_GE(pilot->autoAims(), 5);
    EXPECT_EQ(KillsOf(player.id), 1);
}

TEST_F(AutopilotBattle, TheDriverHuntsDownAStandingTankWithTheBotsAim) {
    Place(playerTank, {0, 0, -6});
    Place(enemyTank, {0.5f, 0, 4});
    auto* driver = enemyTank->gameObject()->AddComponent<AutopilotDriver>(9);

    const float startDistance =
        Vector3::Distance(enemyTank->transform()->position(), playerTank->transform()->position());
    float nearest = startDistance;
    ASSERT_TRUE(harness.RunUntil([&] {
        nearest = std::min(nearest, Vector3::Distance(enemyTank->transform()->position(),
                                                      playerTank->transform()->position()));
        // The body shows the tank's pose (no lag allowance offline).
        EXPECT_EQ(enemyTank->entitiy()->position(), enemyTank->transform()->position());
        return playerTank->isDead;
    }));
    EXPECT_LT(nearest, enemyTank->wp.range);
    EXPECT_GE(harness.tally().fires, 5);
    EXPECT_EQ(KillsOf(enemy.id), 1);
    EXPECT_NE(driver->plan().mode(), AutopilotMode::Idle);
}

TEST_F(AutopilotBattle, TheDriverNeverDrivesThroughAWall) {
    // stage1's CrossWallA spans x 2.1..5.1, z -4.1..-3.5; the enemy waits behind it.
    Place(enemyTank, {3.6f, 0, -2.6f});
    Place(playerTank, {3.6f, 0, -9});
    auto* driver = enemyTank->gameObject()->AddComponent<AutopilotDriver>(5);

    bool backedOut = false;
    for (int frame = 0; frame < 30 * 8; ++frame) {
        harness.Step();
        const Vector3 p = enemyTank->transform()->position();
        const bool inWall =
            p.x > 2.1f - 0.3f && p.x < 5.1f + 0.3f && p.z > -4.1f - 0.3f && p.z < -3.5f + 0.3f;
        ASSERT_FALSE(inWall) << "frame " << frame << " at " << p.x << ", " << p.z;
        backedOut = backedOut || driver->plan().mode() == AutopilotMode::Unstick;
    }
    EXPECT_TRUE(backedOut);
}

}  // namespace
}  // namespace zephurra::test
