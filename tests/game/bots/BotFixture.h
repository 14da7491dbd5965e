#pragma once
// Bots in an offline room on stage1, on the manual clock: this client is the master, so the
// bots' drivers think here. Tanks are made by networked instantiation as the match core makes
// them; tests switch the bots' own trees off where they run a task by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/BattleHarness.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tree.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/bots/AI.h"
#include "game/bots/BotNavigation.h"
#include "game/match/GameManager.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/Tank.h"

namespace zephurra::test {

class BotFixture : public ::testing::Test {
  protected:
    explicit BotFixture(GameMode mode = GameMode::TEAM_MATCH) : harness(OptionsFor(mode)) {}

    static BattleHarness::Options OptionsFor(GameMode mode) {
        BattleHarness::Options options;
        options.mode = mode;
        return options;
    }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(harness.Start(error)) << error;
        ASSERT_TRUE(BotNavigation::Ensure());
    }

    // A bot of the room (its driver thinks here), or the local player's tank (nobody drives it).
    Tank* Make(int id, int team, bool isAI = true, int weapon = 0) {
        TankSpec spec;
        spec.id = id;
        spec.name = "tank" + std::to_string(id);
        spec.isAI = isAI;
        spec.team = team;
        spec.weaponID = weapon;
        EXPECT_TRUE(harness.CreateTank(spec));
        Tank* tank = harness.WaitForTank(id);
        EXPECT_NE(tank, nullptr);
        return tank;
    }
    Tank* Player(int team = 0) {
        return Make(static_cast<int>(NetworkObjects::LocalActor()), team, false);
    }

    static AI* Driver(Tank* bot) { return bot->GetComponent<AI>(); }
    static engine::bt::BehaviorTree* Behavior(Tank* tank) {
        return tank->GetComponent<engine::bt::BehaviorTree>();
    }
    // The bot's own tree off, so only what a test runs decides.
    static void TreeOff(Tank* bot) { Behavior(bot)->SetEnabled(false); }

    // A tank and its body at a place on the ground, facing +z.
    static void Place(Tank* tank, engine::Vector3 at) {
        tank->transform()->SetPositionAndRotation(at, engine::Quaternion::identity);
        if (engine::Transform* body = tank->entitiy())
            body->SetPositionAndRotation(at, engine::Quaternion::identity);
    }

    // One task alone in a tree on the bot's object, ticked by hand.
    template <typename T>
    std::unique_ptr<engine::bt::Tree> Alone(Tank* bot, std::unique_ptr<T> task, T** handle) {
        *handle = task.get();
        auto tree = std::make_unique<engine::bt::Tree>(std::move(task));
        tree->SetGameObject(bot->gameObject());
        return tree;
    }

    void StepSeconds(float seconds) {
        harness.StepFrames(static_cast<int>(seconds / BattleHarness::kFrameSeconds + 0.5f));
    }
    static float Now() { return engine::Time::realtimeSinceStartup(); }
    static GameManager& Game() { return *GameManager::instance(); }

    BattleHarness harness;
};

}  // namespace zephurra::test
