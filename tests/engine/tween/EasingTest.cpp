#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

using engine::Ease;
using engine::Easing;

namespace {

struct EaseCase {
    Ease ease;
    const char* name;
    float quarter;  // at t = 0.25
    float half;     // at t = 0.5
};

// Hand-computed from the curves' formulas.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.25f, 0.5f},
    // t^3
    {Ease::InCubic, "InCubic", 0.015625f, 0.125f},
    // 1 - (1 - t)^3
    {Ease::OutCubic, "OutCubic", 0.578125f, 0.875f},
    // 4t^3 below the middle
    {Ease::InOutCubic, "InOutCubic", 0.0625f, 0.5f},
    // 1 + 2.70158 (t - 1)^3 + 1.70158 (t - 1)^2: at 0.25, 1 - 1.1397291 + 0.9571388;
    // at 0.5, 1 - 0.3376975 + 0.425395
    {Ease::OutBack, "OutBack", 0.8174097f, 1.0876975f},
    // 7.5625 t^2 below 1/2.75; 7.5625 (t - 1.5/2.75)^2 + 0.75 below 2/2.75
    {Ease::OutBounce, "OutBounce", 0.47265625f, 0.765625f},
    // 2^(-10t) sin((10t - 0.75) 2pi/3) + 1: at 0.25, 2^-2.5 * sin(7pi/6) + 1;
    // at 0.5, 1/32 * sin(5pi/6) + 1
    {Ease::OutElastic, "OutElastic", 0.9116117f, 1.015625f},
    // 1 - 2^(-10t)
    {Ease::OutExpo, "OutExpo", 0.8232233f, 0.96875f},
    // (1 - sqrt(1 - (2t)^2)) / 2 below the middle
    {Ease::InOutCirc, "InOutCirc", 0.0669873f, 0.5f},
};

TEST(Easing, EachCurveAtStartQuarterHalfAndEnd) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Easing::Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 0.25f), c.quarter, 1e-5);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 0.5f), c.half, 1e-5);
        EXPECT_EQ(Easing::Evaluate(c.ease, 1.0f), 1.0f);
        // Progress outside 0..1 is clamped.
        EXPECT_EQ(Easing::Evaluate(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(c.ease, 1.5f), 1.0f);
    }
}

TEST(Easing, CurvesMeetTheirEndsSmoothly) {
    // Near the ends the curves approach 0 and 1 without a jump.
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 1e-4f), 0.0f, 3e-3);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 1.0f - 1e-4f), 1.0f, 3e-3);
    }
    // The overshooting curves pass 1 and come back.
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Easing::Evaluate(Ease::OutElastic, 0.1f), 1.0f);
    EXPECT_EQ(Easing::Default, Ease::Linear);
}

}  // namespace
