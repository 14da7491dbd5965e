/*
 * Checks the scalar math helpers against values worked out by hand. Angle, rounding and smoothing
 * cases run the same input through related functions, so a change of convention in one shows up
 * beside the others. Results a float holds exactly are compared with EXPECT_EQ, the rest within a
 * tolerance. SmoothDamp is the one helper here that carries state between calls, through the
 * velocity passed to it.
 */
#include "engine/core/Mathf.h"

#include <gtest/gtest.h>

using engine::Mathf;

namespace {

// The difference lies in (-180, 180]: 10 to 350 is 340, less a full turn -20. A half turn comes
// out as +180 from either side, so 0 to -180 also expects 180.
TEST(Mathf, DeltaAngleTakesTheShortWay) {
    struct Case {
        float current, target, expected;
    };
    const Case cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {0, -180, 180}, {0, 540, 180},
        {720, 30, 30},  {30, -330, 0}, {-90, 90, 180}, {0, 181, -179}, {45, 44, -1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4)
            << c.current << " -> " << c.target;

    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.25f), 5, 1e-4);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355, 1e-4);
    // A step larger than the difference returns the target as given, 10 rather than 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 50), 10, 1e-4);
}

TEST(Mathf, RoundingHalvesGoToEven) {
    struct Case {
        float value;
        int rounded, floor, ceil;
    };
    // Negative halves tell floor from truncation: -2.5 floors to -3 but rounds to the even -2.
    const Case cases[] = {
        {2.5f, 2, 2, 3},     {3.5f, 4, 3, 4},   {-2.5f, -2, -3, -2}, {-3.5f, -4, -4, -3},
        {0.5f, 0, 0, 1},     {-0.5f, 0, -1, 0}, {2.4f, 2, 2, 3},     {2.6f, 3, 2, 3},
        {-2.6f, -3, -3, -2}, {7.0f, 7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded) << c.value;
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.rounded)) << c.value;
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor) << c.value;
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil) << c.value;
    }
}

TEST(Mathf, ClampLerpAndSign) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_EQ(Mathf::Lerp(10, 20, 2), 20.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10, 20, 2), 30.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 40), 1.0f);
    // An empty range has no span to divide by, so 0 is expected.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 1, 5), 1.0f);
    EXPECT_EQ(Mathf::MoveTowards(5, 1, 1), 4.0f);
    EXPECT_EQ(Mathf::Max({3.0f, 9.0f, -1.0f}), 9.0f);
    EXPECT_EQ(Mathf::Min({3, 9, -1}), -1);
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
    EXPECT_NEAR(Mathf::Atan2(1, 0) * Mathf::Rad2Deg, 90, 1e-4);
    EXPECT_NEAR(Mathf::Log(8, 2), 3, 1e-5);
}

TEST(Mathf, RepeatPingPongAndSmoothStep) {
    EXPECT_NEAR(Mathf::Repeat(7, 3), 1, 1e-5);
    EXPECT_NEAR(Mathf::Repeat(-1, 3), 2, 1e-5);
    EXPECT_NEAR(Mathf::PingPong(4, 3), 2, 1e-5);
    EXPECT_NEAR(Mathf::PingPong(7, 3), 1, 1e-5);
    EXPECT_NEAR(Mathf::PingPong(1, 3), 1, 1e-5);
    EXPECT_NEAR(Mathf::SmoothStep(0, 1, 0.5f), 0.5f, 1e-6);
    // 3t^2 - 2t^3 at t = 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f, 1e-6);
    EXPECT_NEAR(Mathf::SmoothStep(10, 20, 2), 20, 1e-6);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
}

TEST(Mathf, SmoothDampStepAndConvergence) {
    // One step of 0.1 s from 0 towards 10 with smoothTime 0.3: omega = 20/3, x = 2/3,
    // decay = 1 / (1 + x + 0.48x^2 + 0.235x^3) = 0.512917, output = 10 - (50/3) * decay.
    float velocity = 0;
    EXPECT_NEAR(Mathf::SmoothDamp(0, 10, velocity, 0.3f, 0.1f), 1.45138f, 1e-3);
    // The speed is written back through the argument: omega^2 * 10 * 0.1 * decay = 44.444 *
    // 0.512917 = 22.796.
    EXPECT_NEAR(velocity, 22.7963f, 1e-2);

    float value = 0;
    // Velocity still holds the speed of the step above; without the reset this run would not start
    // from rest.
    velocity = 0;
    for (int frame = 0; frame < 120; ++frame) {
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
    }
    EXPECT_NEAR(value, 10, 0.01);

    // The speed cap: at most 5 units/s.
    velocity = 0;
    value = 0;
    for (int frame = 0; frame < 60; ++frame)
        value = Mathf::SmoothDamp(value, 100, velocity, 0.3f, 5, 1.0f / 60.0f);
    EXPECT_LE(value, 5.01f);
    EXPECT_GT(value, 4.0f);

    // With no time passed the value stays at 2, although the speed carried in is 3.
    velocity = 3;
    EXPECT_EQ(Mathf::SmoothDamp(2, 10, velocity, 0.3f, 0.0f), 2.0f);
}

}  // namespace
