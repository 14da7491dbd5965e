// The autopilot's decisions as plain logic: no engine, no tanks, just views of a battle.
#include "game/tank/AutopilotPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zephurra {
namespace {

using engine::Vector2;
using engine::Vector3;

AutopilotView At(Vector3 position, std::vector<AutopilotContact> enemies = {}) {
    AutopilotView view;
    view.position = position;
    view.range = 5;
    view.home = {0, 0, -11};
    view.enemies = std::move(enemies);
    return view;
}

// Cosine of the angle between two ground directions.
float Alignment(Vector3 a, Vector3 b) {
    return Vector3::Dot(a.normalized(), b.normalized());
}

TEST(AutopilotPlan, KeepsTheNearestEnemyInsideTheRangeBand) {
    struct Case {
        float distance;
        AutopilotMode mode;
        float alignmentWithTarget;  // of the move, toward the nearest enemy
    };
    // range 5: closer than 2.75 backs off, farther than 4.25 closes in, between circles.
    const Case cases[] = {
        {12.0f, AutopilotMode::Seek, 1.0f},
        {4.6f, AutopilotMode::Seek, 1.0f},
        {3.5f, AutopilotMode::Hold, 0.0f},
        {1.5f, AutopilotMode::Hold, -1.0f},
    };
    for (const Case& c : cases) {
        AutopilotPlan plan(7);
        const Vector3 me{1, 0, -3};
        // A second enemy farther off never wins the choice.
        const AutopilotView view = At(me, {{2, me + Vector3{0, 0, c.distance + 3}, true},
                                           {1, me + Vector3{c.distance, 0, 0}, true}});
        const AutopilotDecision d = plan.Decide(view);
        EXPECT_EQ(d.mode, c.mode) << c.distance;
        EXPECT_NEAR(Alignment(d.move, Vector3::right), c.alignmentWithTarget, 1e-4f) << c.distance;
        EXPECT_EQ(d.move.y, 0.0f);
        EXPECT_LE(d.move.magnitude(), 1.0001f);
    }
}

TEST(AutopilotPlan, ShootsTheNearestClearEnemyInRangeWhenLoaded) {
    AutopilotPlan plan(1);
    AutopilotView view = At({0, 0, 0}, {{1, {0, 0, 2}, false},    // nearer, behind a wall
                                        {2, {3, 0, 3}, true},     // clear, in range
                                        {3, {0, 0, 4.5f}, true},  // clear, farther
                                        {4, {0, 0, 5.5f}, true}});
    const AutopilotDecision d = plan.Decide(view);
    ASSERT_TRUE(d.fireAt.has_value());
    EXPECT_EQ(d.fireAt->id, 2);
    EXPECT_EQ(d.fireAt->position, (Vector3{3, 0, 3}));

    AutopilotPlan empty(1);
    view.hasAmmo = false;
    EXPECT_FALSE(empty.Decide(view).fireAt.has_value()) << "no ammunition";

    AutopilotPlan outOfRange(1);
    EXPECT_FALSE(outOfRange.Decide(At({0, 0, 0}, {{4, {0, 0, 5.5f}, true}})).fireAt.has_value());
    AutopilotPlan blocked(1);
    EXPECT_FALSE(blocked.Decide(At({0, 0, 0}, {{1, {0, 0, 2}, false}})).fireAt.has_value());
}

TEST(AutopilotPlan, ShotsAreSpacedPastTheTanksCadence) {
    AutopilotPlan plan(3);
    const AutopilotSettings& s = plan.settings();
    AutopilotView view = At({0, 0, 0}, {{1, {0, 0, 3}, true}});
    std::vector<float> shots;
    for (int frame = 0; frame < 30 * 10; ++frame) {
        view.time = frame / 30.0f;
        if (plan.Decide(view).fireAt)
            shots.push_back(view.time);
    }
    ASSERT_GT(shots.size(), 10u);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const float gap = shots[i] - shots[i - 1];
        EXPECT_GE(gap, s.fireInterval - 1e-4f);
        EXPECT_LE(gap, s.fireInterval + s.fireJitter + 1 / 30.0f + 1e-4f);
    }
}

TEST(AutopilotPlan, RetreatsHomeWhenLowAndFightsAgainOnceRecovered) {
    AutopilotPlan plan(5);
    AutopilotView view = At({0, 0, 0}, {{1, {0, 0, 3}, true}});
    view.home = {0, 0, -11};

    view.hpRate = 0.3f;
    AutopilotDecision d = plan.Decide(view);
    EXPECT_EQ(d.mode, AutopilotMode::Retreat);
    // Away from the enemy (at +z) and home (at -z) agree here.
    EXPECT_NEAR(Alignment(d.move, Vector3::back), 1.0f, 1e-4f);
    EXPECT_TRUE(d.fireAt.has_value()) << "it still shoots back";

    // Between the two thresholds it keeps retreating; healed above the upper one it fights.
    view.time = 1;
    view.position = {0, 0, -1};
    view.hpRate = 0.6f;
    EXPECT_EQ(plan.Decide(view).mode, AutopilotMode::Retreat);
    view.time = 2;
    view.hpRate = 0.8f;
    EXPECT_NE(plan.Decide(view).mode, AutopilotMode::Retreat);

    // Home with the enemy on the far side of home: still away, never standing.
    AutopilotPlan cornered(5);
    AutopilotView pinned = At({0, 0, -11}, {{1, {0, 0, -13}, true}});
    pinned.hpRate = 0.1f;
    d = cornered.Decide(pinned);
    EXPECT_EQ(d.mode, AutopilotMode::Retreat);
    EXPECT_GT(Alignment(d.move, Vector3::forward), 0.9f);
}

TEST(AutopilotPlan, WandersTheFieldOnItsSeedWhenNobodyIsInSight) {
    auto goals = [](std::uint32_t seed) {
        AutopilotPlan plan(seed);
        const AutopilotSettings& s = plan.settings();
        AutopilotView view = At({0, 0, 0});
        std::vector<Vector3> drawn;
        for (int i = 0; i < 6; ++i) {
            view.time = static_cast<float>(i) * 0.1f;
            const AutopilotDecision d = plan.Decide(view);
            EXPECT_EQ(d.mode, AutopilotMode::Wander);
            const Vector3 goal = plan.wanderGoal().value();
            EXPECT_GE(goal.x, s.wanderMin.x);
            EXPECT_LE(goal.x, s.wanderMax.x);
            EXPECT_GE(goal.z, s.wanderMin.y);
            EXPECT_LE(goal.z, s.wanderMax.y);
            EXPECT_NEAR(Alignment(d.move, goal - view.position), 1.0f, 1e-4f);
            drawn.push_back(goal);
            // Standing on the goal draws the next one.
            view.position = goal;
        }
        return drawn;
    };
    const std::vector<Vector3> a = goals(11);
    EXPECT_EQ(a, goals(11));
    EXPECT_NE(a, goals(12));

    // A goal never reached is given up after its while.
    AutopilotPlan plan(11);
    AutopilotView view = At({0, 0, 0});
    plan.Decide(view);
    const Vector3 first = plan.wanderGoal().value();
    view.time = plan.settings().wanderFor - 0.1f;
    view.position = {0.5f, 0, 0};  // moving, so not stuck
    plan.Decide(view);
    EXPECT_EQ(plan.wanderGoal().value(), first);
    view.time = plan.settings().wanderFor + 0.1f;
    view.position = {1, 0, 0};
    plan.Decide(view);
    EXPECT_NE(plan.wanderGoal().value(), first);
}

TEST(AutopilotPlan, BacksOutOfADeadEndAndThenCarriesOn) {
    AutopilotPlan plan(9);
    const AutopilotSettings& s = plan.settings();
    // An enemy far ahead, the pilot held in place by a wall.
    AutopilotView view = At({0, 0, 0}, {{1, {0, 0, 10}, true}});
    AutopilotDecision d;
    float stuckAt = -1;
    for (int frame = 0; frame < 60 && stuckAt < 0; ++frame) {
        view.time = frame / 30.0f;
        d = plan.Decide(view);
        if (d.mode == AutopilotMode::Unstick)
            stuckAt = view.time;
    }
    ASSERT_GE(stuckAt, s.stuckAfter - 1e-4f);
    EXPECT_LE(stuckAt, s.stuckAfter + 2 / 30.0f);
    // Away from the blocked way: at least 120 degrees off it.
    EXPECT_LT(Alignment(d.move, Vector3::forward), -0.49f);
    const Vector3 backing = d.move;

    // It keeps that course for its while, then seeks again.
    view.time = stuckAt + s.unstickFor * 0.5f;
    EXPECT_EQ(plan.Decide(view).move, backing);
    view.time = stuckAt + s.unstickFor + 0.05f;
    EXPECT_EQ(plan.Decide(view).mode, AutopilotMode::Seek);

    // A pilot that makes progress is never stuck.
    AutopilotPlan moving(9);
    AutopilotView free = At({0, 0, 0}, {{1, {0, 0, 40}, true}});
    for (int frame = 0; frame < 90; ++frame) {
        free.time = frame / 30.0f;
        free.position.z = frame * 0.06f;
        EXPECT_EQ(moving.Decide(free).mode, AutopilotMode::Seek) << frame;
    }
}

TEST(AutopilotPlan, ADeadPilotLetsGoOfTheStickAndHoldsFire) {
    AutopilotPlan plan(2);
    AutopilotView view = At({0, 0, 0}, {{1, {0, 0, 3}, true}});
    view.alive = false;
    const AutopilotDecision d = plan.Decide(view);
    EXPECT_EQ(d.mode, AutopilotMode::Idle);
    EXPECT_EQ(d.move, Vector3::zero);
    EXPECT_FALSE(d.fireAt.has_value());
}

TEST(AutopilotPlan, StickThrowFollowsTheCamerasFrame) {
    struct Case {
        Vector3 cameraRight, cameraForward, move;
        Vector2 stick;
    };
    // Team 0's camera looks along +z, team 1's along -z; the landscape camera looks along -x
    // (tilted down: only its flattened forward counts).
    const Case cases[] = {
        {{1, 0, 0}, {0, -0.7f, 0.7f}, {0, 0, 1}, {0, 1}},
        {{1, 0, 0}, {0, -0.7f, 0.7f}, {1, 0, 0}, {1, 0}},
        {{-1, 0, 0}, {0, -0.7f, -0.7f}, {0, 0, 1}, {0, -1}},
        {{0, 0, 1}, {-0.6f, -0.8f, 0}, {0.6f, 0, 0.8f}, {0.8f, -0.6f}},
        {{1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vector2 stick = AutopilotPlan::StickFor(c.move, c.cameraRight, c.cameraForward);
        EXPECT_NEAR(stick.x, c.stick.x, 1e-4f);
        EXPECT_NEAR(stick.y, c.stick.y, 1e-4f);
    }
}

}  // namespace
}  // namespace zephurra
