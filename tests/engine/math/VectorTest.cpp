/*
 * Checks the vector types against hand-worked values, mostly on Vector3, with Vector2 and Vector4
 * covered where they share an operation. The cases fix the conventions callers rely on: the
 * left-handed axes, degrees for angles, clamped blends, and what comes back when a vector has no
 * direction. Inputs are mostly axes and 3-4-5 triangles, so the expected numbers can be redone by
 * hand. Near compares whole vectors, and EXPECT_EQ is kept for results that should be exact.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;

namespace {

// Sine and cosine of 45 degrees.
constexpr float kHalfSqrt2 = 0.70710678f;

// The order of the operands carries the sign: up x forward is right, and swapping the two would
// give left.
TEST(Vector3Basics, LeftHandedCrossAndAxes) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right));
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up));
    EXPECT_TRUE(Near(Vector3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));
    EXPECT_EQ(Vector3::Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
    EXPECT_TRUE(Near(-Vector3::forward, Vector3::back));
    EXPECT_TRUE(Near(Vector3::FromVector2({1, 2}), {1, 2, 0}));
    EXPECT_TRUE(Near(Vector3{1, 2, 3}.ToVector2(), {1, 2}));
    EXPECT_TRUE(Near(Vector4::FromVector3({1, 2, 3}, 1).ToVector3(), {1, 2, 3}));
}

TEST(Vector3Basics, ArithmeticIndexAndLength) {
    Vector3 v{1, 2, 3};
    // Step by step: (2, 3, 4), (4, 6, 8), (3, 5, 7), and dividing by 0.5 doubles that to (6, 10,
    // 14).
    v += {1, 1, 1};
    v *= 2;
    v -= Vector3::one;
    v /= 0.5f;
    EXPECT_TRUE(Near(v, {6, 10, 14}));
    EXPECT_TRUE(Near(0.5f * v - v / 2, Vector3::zero));
    v[1] = 7;
    EXPECT_EQ(v[0], 6.0f);
    EXPECT_EQ(v[1], 7.0f);
    EXPECT_EQ(v[2], 14.0f);

    EXPECT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
    EXPECT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
    EXPECT_TRUE(Near(Vector3{0, 3, 4}.normalized(), {0, 0.6f, 0.8f}));
    // Too short to have a direction.
    EXPECT_TRUE(Near(Vector3{1e-6f, 0, 0}.normalized(), Vector3::zero));
    // Normalize changes the vector in place, while normalized() above is used for its returned
    // value.
    Vector3 n{0, 0, -5};
    n.Normalize();
    EXPECT_TRUE(Near(n, Vector3::back));
    EXPECT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
}

// The tolerance lies between the two offsets tried on x: 0.000001 counts as equal, 0.0001 does
// not. The doubled parentheses are needed because the macro would otherwise split its argument at
// the commas inside the braces.
TEST(Vector3Basics, EqualityIsWithinTinyDistance) {
    EXPECT_TRUE((Vector3{1, 0, 0} == Vector3{1.000001f, 0, 0}));
    EXPECT_FALSE((Vector3{1, 0, 0} == Vector3{1.0001f, 0, 0}));
    EXPECT_TRUE((Vector3{1, 0, 0} != Vector3{1.0001f, 0, 0}));
    EXPECT_TRUE((Vector2{3, 4} == Vector2{3, 4.000001f}));
    EXPECT_FALSE((Vector4{0, 0, 0, 1} == Vector4{0, 0, 0, 1.001f}));
}

TEST(Vector3Interpolation, LerpAndMoveTowards) {
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 0.25f), {2.5f, 5, 7.5f}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 2), {10, 20, 30}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, -1), Vector3::zero));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 2), {20, 40, 60}));

    // A step of 2 along a 3-4-5 line, and a step past the end stops on it.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 2), {1.2f, 1.6f, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 5), {3, 4, 0}));
    // Compared exactly: a step past the end must give the target's own x, without rounding error.
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 100).x, 3.0f);
    // Start and target coincide, so the distance is zero and cannot be divided by.
    EXPECT_TRUE(Near(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 1), {1, 1, 1}));
    EXPECT_TRUE(Near(Vector2::MoveTowards({0, 0}, {0, 10}, 4), {0, 4}));
    EXPECT_TRUE(Near(Vector2::MoveTowards({0, 0}, {0, 10}, 40), {0, 10}));
}

TEST(Vector3Interpolation, SlerpTurnsDirectionAndBlendsLength) {
    EXPECT_TRUE(
        Near(Vector3::Slerp(Vector3::forward, Vector3::right, 0.5f), {kHalfSqrt2, 0, kHalfSqrt2}));
    // Lengths 2 and 4: halfway is length 3 at 45 degrees.
    const float d = 3.0f * kHalfSqrt2;
    // A straight blend would give (2, 0, 1), only about 2.24 long; here angle and length are
    // blended separately.
    EXPECT_TRUE(Near(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 0.5f), {d, 0, d}));
    EXPECT_TRUE(Near(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 1.5f), {4, 0, 0}));
    // Twice the quarter turn from forward to right carries on to 180 degrees.
    EXPECT_TRUE(Near(Vector3::SlerpUnclamped(Vector3::forward, Vector3::right, 2), Vector3::back));
    // A third of the way from forward to up is 30 degrees up.
    EXPECT_TRUE(
        Near(Vector3::Slerp(Vector3::forward, Vector3::up, 1.0f / 3.0f), {0, 0.5f, 0.8660254f}));
    // Opposite directions turn through some perpendicular.
    const Vector3 across = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
    // Any perpendicular will do, so only the length and the right angle to forward are checked.
    EXPECT_NEAR(across.magnitude(), 1, 1e-5);
    EXPECT_NEAR(Vector3::Dot(across, Vector3::forward), 0, 1e-5);
    // With a zero end there is no direction to turn: a straight blend.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::zero, {2, 0, 0}, 0.5f), {1, 0, 0}));
}

TEST(Vector3Interpolation, RotateTowardsLimitsTurnAndLength) {
    const float d = 3.0f * kHalfSqrt2;
    // The last two arguments limit the turn in degrees and the change in length: 45 of the 90
    // degrees, and from 2 to 3 of the 4.
    EXPECT_TRUE(Near(Vector3::RotateTowards({0, 0, 2}, {4, 0, 0}, 45, 1), {d, 0, d}));
    EXPECT_TRUE(Near(Vector3::RotateTowards({0, 0, 2}, {4, 0, 0}, 180, 10), {4, 0, 0}));
    EXPECT_TRUE(Near(Vector3::RotateTowards({0, 0, 2}, {4, 0, 0}, 0, 0), {0, 0, 2}));
    // The directions already agree, so only the length moves, by 1 from 1 to 2.
    EXPECT_TRUE(Near(Vector3::RotateTowards({0, 0, 1}, {0, 0, 5}, 10, 1), {0, 0, 2}));
}

// A negative step turns away from the target, and stops once it points exactly opposite.
TEST(Vector3Interpolation, RotateTowardsWithANegativeStepTurnsAwayUpToOpposite) {
    struct Case {
        Vector3 current;
        Vector3 target;
        float degrees;
        // Limit on the change of length, not the length itself; 0 keeps the current one.
        float maxMagnitude;
        Vector3 expected;
    };
    const float d = 3.0f * kHalfSqrt2;
    // In the first rows the target is 90 degrees away, so its opposite is 90 degrees the other
    // way: -200 and -90 both end on -x, and -89 stops one degree short. The length still moves
    // towards the target's while the direction turns away, so the -720 row ends at length 4.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, -200, 0, {-1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, -90, 0, {-1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, -89, 0, {-0.9998477f, 0, 0.0174524f}},
        {{0, 0, 1}, {1, 0, 0}, -30, 0, {-0.5f, 0, 0.8660254f}},
        {{0, 0, 2}, {4, 0, 0}, -45, 1, {-d, 0, d}},
        {{0, 0, 2}, {4, 0, 0}, -720, 10, {-4, 0, 0}},
        // 60 degrees apart, so 120 to turn away.
        {{0, 1, 0}, {0, 0.5f, -0.8660254f}, -130, 0, {0, -0.5f, 0.8660254f}},
        {{0, 1, 0}, {0, 0.5f, -0.8660254f}, -100, 0, {0, -0.1736482f, 0.9848078f}},
        {{0, 1, 0}, {0, 0.5f, -0.8660254f}, -20, 0, {0, 0.9396926f, 0.3420201f}},
        {{1, 0, 0}, {-1, 0, 0}, -10, 0, {1, 0, 0}},  // already opposite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.degrees);
        EXPECT_TRUE(Near(Vector3::RotateTowards(c.current, c.target, c.degrees, c.maxMagnitude),
                         c.expected));
    }
    // Near opposite, a step smaller than the angle left turns by the step, a larger one stops.
    const Vector3 target{0.01f, 0, -1};
    // About 0.57 degrees remain before pointing exactly opposite.
    const float left = 180.0f - Vector3::Angle(Vector3::forward, target);
    const Vector3 small = Vector3::RotateTowards(Vector3::forward, target, -left * 0.5f, 0);
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, small), left * 0.5f, 1e-2f);
    // The angle to the target must have grown from its starting 180 - left; the check above would
    // also pass for a turn towards it.
    EXPECT_GT(Vector3::Angle(small, target), 180.0f - left);
    EXPECT_TRUE(
        Near(Vector3::RotateTowards(Vector3::forward, target, -2 * left, 0), -target.normalized()));
}

TEST(Vector3Geometry, AnglesProjectionsAndClamp) {
    EXPECT_NEAR(Vector3::Angle(Vector3::forward, Vector3::right), 90, 1e-4);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45, 1e-4);
    EXPECT_NEAR(Vector3::Angle(Vector3::up, Vector3::down), 180, 1e-4);
    // A zero vector has no direction, and the expected angle is 0 rather than NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0.0f);
    // Clockwise seen from above is positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90, 1e-4);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90, 1e-4);
    // Turning the axis over flips the sign, as the same turn is now seen from below.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::down), -90, 1e-4);
    EXPECT_NEAR(Vector2::Angle(Vector2::right, {1, 1}), 45, 1e-4);
    // In 2D the counterclockwise turn, from right to up, is the positive one.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90, 1e-4);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90, 1e-4);

    // The vector projected onto need not be unit length: dot 6 over squared length 4 is 1.5, times
    // (2, 0, 0) gives (3, 0, 0).
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 0}, {2, 0, 0}), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 0}, Vector3::zero), Vector3::zero));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, {0, 2, 0}), {3, 0, 5}));
    // v - 2(v.n)n with v.n = -1 adds 2 to y, turning -1 into 1.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector2::Reflect({1, -1}, Vector2::up), {1, 1}));

    // The length is 5, so a limit of 2.5 halves each component; a limit of 6 changes nothing.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 6), {3, 4, 0}));
    EXPECT_TRUE(Near(Vector2::ClampMagnitude({0, -10}, 1), {0, -1}));
    EXPECT_TRUE(Near(Vector3::Scale({1, 2, 3}, {2, 0, -1}), {2, 0, -3}));
    // Taken per component, so the result can mix both inputs: y comes from the second, x and z
    // from the first.
    EXPECT_TRUE(Near(Vector3::Min({1, 5, -2}, {3, 0, -1}), {1, 0, -2}));
    EXPECT_TRUE(Near(Vector3::Max({1, 5, -2}, {3, 0, -1}), {3, 5, -1}));
}

}  // namespace
