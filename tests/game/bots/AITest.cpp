// The bot driver on the master: routes and their limits, following a route on the ground,
// the delayed body, firing, and when it does nothing at all.
#include "game/bots/AI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BotFixture.h"
#include "game/tank/TankEntity.h"
#include "services/rooms/client/Client.h"

namespace zephurra::test {
namespace {

using engine::Vector3;

// Every test starts with the match playing and one bot of team 1 whose own tree is off. The driver
// still moves, looks around and fires, but routes come only from the test's own calls.
class BotDriver : public BotFixture {
  protected:
    void SetUp() override {
        BotFixture::SetUp();
        bot = Make(-999, 1);
        ASSERT_NE(bot, nullptr);
        TreeOff(bot);
        ai = Driver(bot);
        ASSERT_NE(ai, nullptr);
        BattleHarness::SetPlaying();
    }

    Tank* bot = nullptr;
    AI* ai = nullptr;
};

TEST_F(BotDriver, ARouteOfTwoCornersIsDrivenToItsEndAtTheBaseSpeedAndThenTheBotStops) {
    Place(bot, {0, 0, -2});
    ASSERT_TRUE(ai->SetDestination({0, 0, -5}));
    ASSERT_EQ(ai->path.corners.size(), 2u);
    EXPECT_EQ(ai->currentPositionIndex, 1);
    const Vector3 goal = ai->path.corners[1];

    StepSeconds(0.5f);
    // About one unit in half a second, facing its way (south).
    EXPECT_NEAR(bot->transform()->position().z, -3.0f, 0.1f);
    EXPECT_GT(Vector3::Dot(bot->transform()->forward(), Vector3::back), 0.9f);

    ASSERT_TRUE(harness.RunUntil([&] { return ai->IsPathEmpty(); }, 3000));
    EXPECT_TRUE(ai->path.corners.empty());
    // The index rests at 1, not 0, even with no route left: corner 1 is the first one to drive to,
    // as the check before the drive shows.
    EXPECT_EQ(ai->currentPositionIndex, 1);
    const Vector3 stopped = bot->transform()->position();
    EXPECT_LT(Vector3::Distance(stopped, goal), 0.11f);
    StepSeconds(0.5f);
    // A second wait shows that the bot really stands and does not coast on after the route is
    // dropped.
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), stopped), 0.01f);
}

TEST_F(BotDriver, ARouteAroundAWallTurnsAtItsCornersAndStaysOnTheGround) {
    // stage1's long west wall runs along x = -3.8; from one side to the other goes round it.
    Place(bot, {-5.5f, 0, -6});
    ASSERT_TRUE(ai->SetDestination({-2, 0, -6}));
    // More than two corners means the route bends; a straight one would not test the turns.
    ASSERT_GT(ai->path.corners.size(), 2u);
    // Both start on the wrong side on purpose, so the first height near 0 replaces them: min(1, 0)
    // and max(-1, 0) both give 0.
    float lowest = 1, highest = -1;
    ASSERT_TRUE(harness.RunUntil(
        [&] {
            // The height is sampled inside the condition, so a dip or hop in the middle of the
            // route counts too, not just the height at the end.
            const float y = bot->transform()->position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
            return ai->IsPathEmpty();
        },
        20000));
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), {-2, 0, -6}), 0.3f);
    EXPECT_GT(lowest, -0.05f);
    EXPECT_LT(highest, 0.15f);
}

TEST_F(BotDriver, ASecondDestinationWithinASecondIsRefusedAndTheRouteStays) {
    Place(bot, {0, 0, -2});
    ASSERT_TRUE(ai->SetDestination({0, 0, -5}));
    const std::vector<Vector3> first = ai->path.corners;
    StepSeconds(0.5f);
    EXPECT_FALSE(ai->SetDestination({3, 0, 0}));
    EXPECT_EQ(ai->path.corners, first);
    // The two waits add up to one second since the accepted route. Had the refusal in between
    // restarted the limit, only half a second would have passed and the next call would fail.
    StepSeconds(0.5f);
    EXPECT_TRUE(ai->SetDestination({3, 0, 0}));
    EXPECT_NE(ai->path.corners, first);
}

TEST_F(BotDriver, DestinationsWithoutGroundUnderThemAreRefusedAndKeepTheRoute) {
    Place(bot, {0, 0, -2});
    ASSERT_TRUE(ai->SetDestination({0, 0, -5}));
    // Past the one-second limit, so the refusals below are due to the place and not the time. At
    // about 2 units a second the bot has driven some 2.2 of its 3 units, so there is still a route
    // to keep.
    StepSeconds(1.1f);
    const std::vector<Vector3> route = ai->path.corners;
    const int index = ai->currentPositionIndex;
    // Off the stage; on top of the long west wall (a "MapObj", not "Ground").
    for (const Vector3& nowhere : {Vector3{20, 0, 0}, Vector3{0, 0, 40}, Vector3{-3.8f, 0, -6}}) {
        EXPECT_FALSE(ai->SetDestination(nowhere)) << nowhere.x << "," << nowhere.z;
        EXPECT_EQ(ai->path.corners, route);
        EXPECT_EQ(ai->currentPositionIndex, index);
    }
    // A refusal does not count as a route: the next good one is taken at once.
    EXPECT_TRUE(ai->SetDestination({2, 0, -2}));
}

TEST_F(BotDriver, RandomDestinationsLandOnWholeNumbersOfTheMiddleField) {
    Place(bot, {0, 0, 0});
    int accepted = 0;
    for (int i = 0; i < 12; ++i) {
        StepSeconds(1.05f);
        // A refused draw may leave no corners at all, and back() on an empty vector is undefined.
        if (!ai->RandomTargetPosition())
            continue;
        ++accepted;
        const Vector3 end = ai->path.corners.back();
        EXPECT_GE(end.x, -6.7f);
        EXPECT_LE(end.x, 5.7f);
        EXPECT_GE(end.z, -6.7f);
        EXPECT_LE(end.z, 5.7f);
    }
    // Some draws fall on walls and blocks; most do not.
    EXPECT_GE(accepted, 6);
}

TEST_F(BotDriver, TheBodyShowsTheBotWaitFrameFramesLate) {
    GameManager::waitFrame = 4;
    Place(bot, {0, 0, -2});
    ASSERT_TRUE(ai->SetDestination({0, 0, -6}));
    std::vector<Vector3> object, body;
    for (int frame = 0; frame < 20; ++frame) {
        harness.Step();
        object.push_back(bot->transform()->position());
        body.push_back(bot->entityPosition());
    }
    // Frame 4 is the first with a pose four frames older to compare: body[4] against object[0].
    for (std::size_t frame = 4; frame < object.size(); ++frame)
        EXPECT_LT(Vector3::Distance(body[frame], object[frame - 4]), 1e-4f) << frame;
    // A bot that never moved would pass the loop above; this gap proves it was under way.
    EXPECT_GT(Vector3::Distance(object.back(), body.back()), 0.2f);
    // The delay is static and outlives the fixture, so it is put back for the tests that follow.
    GameManager::waitFrame = 0;
}

TEST_F(BotDriver, ItFiresAtAVisibleEnemyInReachEveryThreeQuartersToOneSecond) {
    Tank* enemy = Player(0);
    Place(bot, {0, 0, 2});
    Place(enemy, {0, 0, -2});
    std::vector<float> shots;
    // Declared after shots, which the listener fills by reference: locals are destroyed in reverse
    // order, so the vector outlives the scope.
    rooms::SignalScope listen;
    listen.Add(harness.client().onRemoteCall, [&](const rooms::msg::RemoteCallEvent& call) {
        if (call.method == "RPCfire")
            shots.push_back(Now());
    });
    // Three shots at the longest gap span just over 2 seconds, which leaves about half a second
    // for the first.
    StepSeconds(2.6f);
    ASSERT_GE(shots.size(), 3u);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 0.75f - 0.001f);
        // One frame is added because a shot that falls due between two frames has to wait for the
        // next.
        EXPECT_LE(shots[i] - shots[i - 1], 1.0f + BattleHarness::kFrameSeconds + 0.001f);
    }
    EXPECT_EQ(ai->targetTank.get(), enemy);
    EXPECT_LT(enemy->currentHP, enemy->maxHP);
}

TEST_F(BotDriver, NoShotAtAnEnemyOutOfReach) {
    Tank* enemy = Player(0);
    Place(bot, {0, 0, 2});
    // Weapon 0 reaches 5; the search looks 1.2 times as far.
    Place(enemy, {0, 0, -4.1f});
    // The tanks are 6.1 units apart, just past the search's 5 * 1.2 = 6. The wait is longer than
    // the longest gap between shots, so zero fires cannot be a mere pause.
    StepSeconds(1.5f);
    EXPECT_EQ(harness.tally().fires, 0);
    EXPECT_EQ(ai->targetTank.get(), nullptr);
    // Now 5.9 units: inside the search's 6 though beyond the weapon's 5, and that is enough to
    // fire. The short wait below leaves room for one shot only, as the next is at least 0.75 s
    // away.
    Place(enemy, {0, 0, -3.9f});
    StepSeconds(0.1f);
    EXPECT_EQ(harness.tally().fires, 1);
    EXPECT_EQ(ai->targetTank.get(), enemy);
}

TEST_F(BotDriver, ADeadBotNeitherMovesNorFiresAndForgetsItsQueuedPoses) {
    Tank* enemy = Player(0);
    Place(bot, {0, 0, 2});
    Place(enemy, {0, 0, -1});
    GameManager::waitFrame = 6;
    ASSERT_TRUE(ai->SetDestination({3, 0, 2}));
    StepSeconds(0.1f);
    // Poses must be waiting here, or finding the queue empty after the death would prove nothing.
    EXPECT_FALSE(ai->posList.empty());
    bot->RPCdead(enemy->ID);
    // The enemy is 3 units away, so the bot may have fired before it died; only shots after this
    // count matter.
    const int fired = harness.tally().fires;
    const Vector3 at = bot->transform()->position();
    StepSeconds(1.5f);
    EXPECT_TRUE(ai->posList.empty());
    EXPECT_EQ(harness.tally().fires, fired);
    EXPECT_EQ(bot->transform()->position(), at);
    GameManager::waitFrame = 0;
}

TEST_F(BotDriver, OutsidePlayNothingMovesUnlessInTestMode) {
    GameManager::SetGameStateForTests(GameState::WAIT);
    Place(bot, {0, 0, -2});
    // A route is accepted outside play as well; it is only the driving that waits.
    ASSERT_TRUE(ai->SetDestination({0, 0, -5}));
    StepSeconds(0.5f);
    EXPECT_EQ(bot->transform()->position(), (Vector3{0, 0, -2}));
    // The state is still WAIT and the route is the same one, so the flag alone sets the bot
    // moving.
    ai->TEST_MODE = true;
    StepSeconds(0.5f);
    EXPECT_LT(bot->transform()->position().z, -2.5f);
}

TEST_F(BotDriver, ARespawnForgetsTheRouteAndTheTarget) {
    Place(bot, {0, 0, -2});
    ASSERT_TRUE(ai->SetDestination({0, 0, -5}));
    bot->ResetPosition(false);
    // No frame has been stepped since the reset, so the reset itself drops the route, not the
    // driver's next update.
    EXPECT_TRUE(ai->IsPathEmpty());
    EXPECT_EQ(ai->targetTank.get(), nullptr);
    // Spawn place of team 1, index 0.
    EXPECT_NEAR(bot->transform()->position().z, 11.0f, 0.01f);
}

}  // namespace
}  // namespace zephurra::test
