// The bots' seven leaf tasks, each alone in a tree on a bot of an offline room. The bot's own
// tree is off and the driver idles (the match is not playing) unless a test plays, so what a
// task reports and which route it leaves is the task's own doing.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "BotFixture.h"
#include "game/bots/ChaseTank.h"
#include "game/bots/CheckHP.h"
#include "game/bots/Escape.h"
#include "game/bots/EscapeWin.h"
#include "game/bots/FindEnemy.h"
#include "game/bots/MoveToFood.h"
#include "game/bots/MoveToRandom.h"
#include "game/match/Food.h"

namespace zephurra::test {
namespace {

using engine::Vector3;
using engine::bt::TaskStatus;

class BotTasks : public BotFixture {
  protected:
    explicit BotTasks(GameMode mode = GameMode::TEAM_MATCH) : BotFixture(mode) {}

    void SetUp() override {
        BotFixture::SetUp();
        bot = Make(-999, 1);
        enemy = Make(-998, 0);
        ASSERT_NE(bot, nullptr);
        ASSERT_NE(enemy, nullptr);
        TreeOff(bot);
        TreeOff(enemy);
        ai = Driver(bot);
        // Clear of the route the tree may have asked for before it was switched off, and of
        // the last second's route limit.
        ai->StopMove();
        StepSeconds(1.1f);
    }

    // Ticks until the task runs on an accepted route: a task whose drawn point is refused (a
    // wall under it) ends at once and draws again on its next entry.
    bool RetryUntilRouted(engine::bt::Tree& tree, int attempts = 20) {
        for (int i = 0; i < attempts; ++i) {
            if (tree.Tick() == TaskStatus::Running && !ai->IsPathEmpty())
                return true;
        }
        return false;
    }

    Tank* bot = nullptr;
    Tank* enemy = nullptr;
    AI* ai = nullptr;
};

TEST_F(BotTasks, FindEnemyTakesTheNearestVisibleEnemyStrictlyWithinItsDistance) {
    Tank* friendTank = Make(-997, 1);
    TreeOff(friendTank);
    FindEnemy* find = nullptr;
    auto tree = Alone(bot, std::make_unique<FindEnemy>(), &find);
    find->myTank.SetValue(engine::Ref<Tank>(bot));
    EXPECT_FLOAT_EQ(find->distance, 10.0f);
    Place(bot, {0, 0, 5});
    Place(friendTank, {0, 0, 4});

    Place(enemy, {0, 0, -5});  // exactly 10
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    EXPECT_EQ(find->StoreResult.Value().get(), nullptr);
    Place(enemy, {0, 0, -4.99f});
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_EQ(find->StoreResult.Value().get(), enemy);

    // A nearer one wins; hidden ones are skipped; the dead still count.
    Tank* nearer = Make(-996, 0);
    TreeOff(nearer);
    Place(nearer, {1, 0, 2});
    nearer->isHidden = true;
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_EQ(find->StoreResult.Value().get(), enemy);
    nearer->isHidden = false;
    nearer->isDead = true;
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_EQ(find->StoreResult.Value().get(), nearer);
}

TEST(CheckHPCompare, EveryOperationAgainstTheThreshold) {
    using Op = CheckHP::Operation;
    const std::tuple<Op, float, float, bool> cases[] = {
        {Op::LessThan, 0.3f, 0.35f, true},           {Op::LessThan, 0.35f, 0.35f, false},
        {Op::LessThanOrEqualTo, 0.35f, 0.35f, true}, {Op::EqualTo, 0.1f + 0.2f, 0.3f, true},
        {Op::EqualTo, 0.31f, 0.3f, false},           {Op::NotEqualTo, 0.1f + 0.2f, 0.3f, false},
        {Op::NotEqualTo, 0.5f, 0.3f, true},          {Op::GreaterThanOrEqualTo, 0.5f, 0.5f, true},
        {Op::GreaterThan, 0.5f, 0.5f, false},        {Op::GreaterThan, 1.0f, 0.5f, true},
    };
    for (const auto& [op, rate, threshold, holds] : cases)
        EXPECT_EQ(CheckHP::Compare(rate, op, threshold), holds)
            << static_cast<int>(op) << " " << rate << " " << threshold;
}

TEST_F(BotTasks, CheckHPReadsTheBoundTanksHitPointRate) {
    CheckHP* check = nullptr;
    auto tree = Alone(bot, std::make_unique<CheckHP>(), &check);
    check->targetTank.SetValue(engine::Ref<Tank>(bot));
    check->Threshold.SetValue(0.35f);
    bot->currentHP = bot->maxHP * 0.3f;
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    bot->currentHP = bot->maxHP;
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    check->targetTank.SetValue({});
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
}

TEST_F(BotTasks, ChaseTankStopsAndFailsTooCloseFailsOutOfReachAndRunsBetween) {
    ChaseTank* chase = nullptr;
    auto tree = Alone(bot, std::make_unique<ChaseTank>(), &chase);
    Place(bot, {0, 0, 2});
    ai->targetTank = enemy;

    // 1.9 units: the bot stops (its route is dropped) and the chase fails.
    ASSERT_TRUE(ai->SetDestination({3, 0, 2}));
    Place(enemy, {0, 0, 0.1f});
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    EXPECT_TRUE(ai->IsPathEmpty());

    // 6.5 units: fails without asking for a route.
    StepSeconds(1.1f);
    Place(enemy, {0, 0, -4.5f});
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    EXPECT_TRUE(ai->IsPathEmpty());

    // 4 units: runs, on a route that ends beside the enemy.
    Place(enemy, {0, 0, -2});
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    ASSERT_FALSE(ai->IsPathEmpty());
    EXPECT_LT(Vector3::Distance(ai->path.corners.back(), {0, 0, -2}), 0.8f);

    // No target: fails.
    ai->targetTank.reset();
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
}

TEST_F(BotTasks, ChaseTankGivesUpWithSuccessOnAnEnemyHiddenForMoreThanTwoSeconds) {
    ChaseTank* chase = nullptr;
    auto tree = Alone(bot, std::make_unique<ChaseTank>(), &chase);
    Place(bot, {0, 0, 2});
    Place(enemy, {0, 0, -2});
    ai->targetTank = enemy;
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    ASSERT_FALSE(ai->IsPathEmpty());

    enemy->isHidden = true;
    enemy->hiddenTargetTime = Now() - 1.5f;
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_FALSE(ai->IsPathEmpty());
    enemy->hiddenTargetTime = Now() - 2.5f;
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_TRUE(ai->IsPathEmpty());
}

TEST_F(BotTasks, ChaseTankEndsWithFailureWhenItsTimeIsUp) {
    ChaseTank* chase = nullptr;
    auto tree = Alone(bot, std::make_unique<ChaseTank>(), &chase);
    Place(bot, {0, 0, 2});
    Place(enemy, {0, 0, -2});
    ai->targetTank = enemy;
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_GE(chase->targetTime - Now(), 8.0f);
    EXPECT_LE(chase->targetTime - Now(), 12.0f);
    StepSeconds(chase->targetTime - Now() + 0.1f);
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
}

TEST_F(BotTasks, EscapeRunsAwayFromTheEnemyOrBesideItWhenAwayIsOffTheField) {
    Escape* escape = nullptr;
    auto tree = Alone(bot, std::make_unique<Escape>(), &escape);
    escape->myTank.SetValue(engine::Ref<Tank>(bot));
    ai->targetTank = enemy;

    // Away: mirrored through the bot.
    Place(bot, {0, 0, 1});
    Place(enemy, {0, 0, -1});
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    ASSERT_FALSE(ai->IsPathEmpty());
    EXPECT_LT(Vector3::Distance(ai->path.corners.back(), {0, 0, 3}), 0.2f);
    EXPECT_GE(escape->targetTime - Now(), 5.0f);
    EXPECT_LE(escape->targetTime - Now(), 8.0f);
    tree->Stop();

    // Away would be past the north edge: beside the enemy instead.
    StepSeconds(1.1f);
    Place(bot, {0, 0, 10});
    Place(enemy, {0, 0, 6});
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    ASSERT_FALSE(ai->IsPathEmpty());
    EXPECT_LT(Vector3::Distance(ai->path.corners.back(), {-0.25f, 0, 5.75f}), 0.5f);
}

TEST_F(BotTasks, EscapeWithoutAnEnemyGoesBackToItsOwnSideAndSucceedsThere) {
    Escape* escape = nullptr;
    auto tree = Alone(bot, std::make_unique<Escape>(), &escape);
    escape->myTank.SetValue(engine::Ref<Tank>(bot));
    Place(bot, {0, 0, 4});
    // A drawn point on a wall is refused and the task ends; the next entry draws again.
    ASSERT_TRUE(RetryUntilRouted(*tree));
    // Team 1's side: z from 6 to 10 (a corner may be pulled off a wall a little).
    const Vector3 end = ai->path.corners.back();
    EXPECT_GE(end.z, 5.3f);
    EXPECT_LE(end.z, 10.7f);

    BattleHarness::SetPlaying();
    ai->targetTank.reset();
    bool done = false;
    ASSERT_TRUE(
        harness.RunUntil([&] { return done = tree->Tick() != TaskStatus::Running; }, 20000));
    EXPECT_TRUE(ai->IsPathEmpty() || Now() > escape->targetTime);
}

TEST_F(BotTasks, EscapeWinFailsAtOnceBeforeNineTenthsOfTheTimeLimit) {
    EscapeWin* task = nullptr;
    auto tree = Alone(bot, std::make_unique<EscapeWin>(), &task);
    task->myTank.SetValue(engine::Ref<Tank>(bot));
    Place(bot, {0, 0, 2});
    // Team 1 leads.
    Game().roomScore1 = 3;
    Game().roomScore0 = 1;
    Game().game_start_time = Now() - 107.5f;
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    EXPECT_TRUE(ai->IsPathEmpty());

    Game().game_start_time = Now() - 108.5f;
    ASSERT_TRUE(RetryUntilRouted(*tree));
    EXPECT_TRUE(task->isAlmostWin);
    // No enemy in sight: back to its own side.
    EXPECT_GE(ai->path.corners.back().z, 5.3f);
    tree->Stop();

    // Without the lead it fails again.
    StepSeconds(1.1f);
    Game().roomScore0 = 3;
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
}

TEST_F(BotTasks, MoveToRandomRunsOnItsRouteAndFailsWhenItEnds) {
    MoveToRandom* roam = nullptr;
    auto tree = Alone(bot, std::make_unique<MoveToRandom>(), &roam);
    Place(bot, {0, 0, 0});
    TaskStatus status = tree->Tick();
    // Draws on a wall or a block are refused, and then it fails at once.
    for (int tries = 0; tries < 10 && status != TaskStatus::Running; ++tries) {
        StepSeconds(1.05f);
        status = tree->Tick();
    }
    ASSERT_EQ(status, TaskStatus::Running);
    EXPECT_GE(roam->targetTime - Now(), 3.0f);
    EXPECT_LE(roam->targetTime - Now(), 6.0f);
    BattleHarness::SetPlaying();
    ASSERT_TRUE(harness.RunUntil([&] { return tree->Tick() != TaskStatus::Running; }, 20000));
    EXPECT_TRUE(ai->IsPathEmpty() || Now() > roam->targetTime);
}

class BotFoodTasks : public BotTasks {
  protected:
    BotFoodTasks() : BotTasks(GameMode::FOOD_BRAWL) {}
};

TEST_F(BotFoodTasks, MoveToFoodTakesOnlyACanLyingStrictlyWithinSevenUnits) {
    MoveToFood* food = nullptr;
    auto tree = Alone(bot, std::make_unique<MoveToFood>(), &food);
    Place(bot, {0, 0, 4});
    Place(enemy, {-5, 0, -10});
    Game().CreateFood(0, {0, 0, 11});  // 7 units
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    EXPECT_TRUE(ai->IsPathEmpty());

    // A carried can is hidden and not looked at.
    Game().CreateFood(1, {0, 0, -2.9f});  // 6.9 units
    Game().foodDic[1]->gameObject()->SetActive(false);
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);

    Game().foodDic[1]->gameObject()->SetActive(true);
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    EXPECT_EQ(food->target.get(), Game().foodDic[1].get());
    EXPECT_NEAR(food->targetTime - Now(), 8.0f, 1e-3f);
    ASSERT_FALSE(ai->IsPathEmpty());

    // It runs until the route is driven: there the bot picks the can up.
    BattleHarness::SetPlaying();
    int frames = 0;
    ASSERT_TRUE(harness.RunUntil(
        [&] {
            ++frames;
            return tree->Tick() != TaskStatus::Running;
        },
        20000));
    EXPECT_TRUE(ai->IsPathEmpty());
    EXPECT_LT(frames * BattleHarness::kFrameSeconds, 8.0f);
    harness.StepFrames(3);
    EXPECT_EQ(bot->foodCount, 1);
}

TEST_F(BotFoodTasks, MoveToFoodSucceedsWhenEightSecondsPassBeforeTheCanIsReached) {
    MoveToFood* food = nullptr;
    auto tree = Alone(bot, std::make_unique<MoveToFood>(), &food);
    Place(bot, {0, 0, 4});
    Game().CreateFood(0, {0, 0, -2.5f});
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    // The driver idles (not playing): the route stays undriven.
    StepSeconds(7.9f);
    EXPECT_EQ(tree->Tick(), TaskStatus::Running);
    StepSeconds(0.2f);
    EXPECT_EQ(tree->Tick(), TaskStatus::Success);
    EXPECT_FALSE(ai->IsPathEmpty());
}

}  // namespace
}  // namespace zephurra::test
