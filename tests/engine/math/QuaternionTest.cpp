#include "engine/core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathExpect.h"

using engine::Quaternion;
using engine::Vector3;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

constexpr float kHalfSqrt2 = 0.70710678f;

struct RotateCase {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

// Z is applied first, then X, then Y; each case below gives a different answer under any other
// order.
TEST(QuaternionEuler, AppliesZThenXThenY) {
    const RotateCase cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{0, 45, 0}, Vector3::forward, {kHalfSqrt2, 0, kHalfSqrt2}},
        {{-90, 0, 0}, Vector3::forward, Vector3::up},
        // Z then Y: right -> up, which a heading leaves alone (Y first would give back).
        {{0, 90, 90}, Vector3::right, Vector3::up},
        // X then Y: right unchanged by pitch, then turned to back (Y first would give up).
        {{90, 90, 0}, Vector3::right, Vector3::back},
        // Z then X: right -> up -> forward (X first would leave up).
        {{90, 0, 90}, Vector3::right, Vector3::forward},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler" << c.euler << " * " << c.input);
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected));
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler.x, c.euler.y, c.euler.z) * c.input, c.expected));
    }
}

TEST(QuaternionAngleAxis, ComponentsAndRotations) {
    EXPECT_TRUE(
        Near(Quaternion::AngleAxis(90, Vector3::up), Quaternion{0, kHalfSqrt2, 0, kHalfSqrt2}));
    // The axis need not be unit length.
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, {0, 5, 0}) * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(180, Vector3::right) * Vector3::up, Vector3::down));
    // A third of a turn about the diagonal cycles the axes x -> y -> z.
    const Quaternion cycle = Quaternion::AngleAxis(120, {1, 1, 1});
    EXPECT_TRUE(Near(cycle * Vector3::right, Vector3::up));
    EXPECT_TRUE(Near(cycle * Vector3::up, Vector3::forward));
    EXPECT_TRUE(Near(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity));

    float angle = 0;
    Vector3 axis;
    Quaternion::AngleAxis(70, {0, 0, -2}).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70, 1e-3);
    EXPECT_TRUE(Near(axis, Vector3::back));
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 0, 1e-6);
    EXPECT_TRUE(Near(axis, Vector3::right));
}

struct Heading {
    float degrees;
    Vector3 forward;  // (sin h, 0, cos h)
    Vector3 right;    // (cos h, 0, -sin h)
};

TEST(QuaternionLookRotation, CompassHeadings) {
    const float s = kHalfSqrt2;
    const Heading headings[] = {
        {0, {0, 0, 1}, {1, 0, 0}},     {45, {s, 0, s}, {s, 0, -s}},
        {90, {1, 0, 0}, {0, 0, -1}},   {135, {s, 0, -s}, {-s, 0, -s}},
        {180, {0, 0, -1}, {-1, 0, 0}}, {225, {-s, 0, -s}, {-s, 0, s}},
        {270, {-1, 0, 0}, {0, 0, 1}},  {315, {-s, 0, s}, {s, 0, s}},
    };
    for (const Heading& h : headings) {
        SCOPED_TRACE(testing::Message() << "heading " << h.degrees);
        // Length of the direction does not matter.
        const Quaternion q = Quaternion::LookRotation(h.forward * 3.0f);
        EXPECT_TRUE(Near(q * Vector3::forward, h.forward));
        EXPECT_TRUE(Near(q * Vector3::right, h.right));
        EXPECT_TRUE(Near(q * Vector3::up, Vector3::up));
        EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, h.degrees, 0)));
        EXPECT_TRUE(Near(q.eulerAngles(), {0, h.degrees, 0}, 1e-3f));
    }
}

TEST(QuaternionLookRotation, PitchRollAndDegenerateInput) {
    // Looking forward and 45 degrees down is a pitch of +45.
    EXPECT_TRUE(Near(Quaternion::LookRotation({0, -1, 1}).eulerAngles(), {45, 0, 0}, 1e-3f));
    // Forward with right as up is a roll of -90.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::forward, Vector3::right);
    EXPECT_TRUE(Near(rolled * Vector3::up, Vector3::right));
    EXPECT_TRUE(Near(rolled.eulerAngles(), {0, 0, 270}, 1e-3f));
    // An up that is not perpendicular is straightened.
    const Quaternion q = Quaternion::LookRotation(Vector3::right, {0, 1, 1});
    EXPECT_TRUE(Near(q * Vector3::forward, Vector3::right));
    EXPECT_TRUE(Near(q * Vector3::up, {0, kHalfSqrt2, kHalfSqrt2}));

    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
    // Up parallel to forward still turns forward the right way.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down));
}

struct FromToCase {
    Vector3 from;
    Vector3 to;
    float angle;
};

TEST(QuaternionFromToRotation, TakesFromOntoTo) {
    const FromToCase cases[] = {
        {Vector3::forward, Vector3::right, 90}, {{0, 0, 5}, {0, 3, 0}, 90},
        {Vector3::right, {1, 1, 0}, 45},        {Vector3::up, Vector3::up, 0},
        {Vector3::forward, Vector3::back, 180}, {Vector3::up, Vector3::down, 180},
        {{1, 2, 3}, {-2, -4, -6}, 180},
    };
    for (const FromToCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()));
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), c.angle, 1e-2);
    }
    // The shortest turn from forward to right is about up.
    float angle = 0;
    Vector3 axis;
    Quaternion::FromToRotation(Vector3::forward, Vector3::right).ToAngleAxis(angle, axis);
    EXPECT_TRUE(Near(axis, Vector3::up));
    // For opposite directions the axis is perpendicular to both.
    Quaternion::FromToRotation(Vector3::forward, Vector3::back).ToAngleAxis(angle, axis);
    EXPECT_NEAR(Vector3::Dot(axis, Vector3::forward), 0, 1e-6);
    EXPECT_NEAR(axis.magnitude(), 1, 1e-6);
}

// Directions a hair apart, or a hair off opposite: the turn must still be the exact shortest
// one, as far as float resolves it, or whatever aligns itself by small steps never moves.
TEST(QuaternionFromToRotation, StaysExactForTinyTurnsAndNearOpposites) {
    const Vector3 cases[][2] = {
        {{1, 0, 0}, {1, 0.001f, 0}},      {{0, 0, 1}, {0.0001f, 0, 1}},
        {{0, 1, 0}, {0, 1, -0.0001f}},    {{0, 0, 1}, {0.00001f, 0, 1}},
        {{1, 1, 1}, {1, 1, 1.001f}},      {{0.3f, -2, 5}, {0.3f, -2.001f, 5}},
        {{0, 0, 1}, {-0.001f, 0, -1}},    {{1, 0, 0}, {-1, 0.0001f, 0}},
        {{0, 1, 0}, {0.00002f, -1, 0}},   {{1, 2, 3}, {-1, -2.002f, -3}},
        {{1, 2, 3}, {-0.99999f, -2, -3}}, {{0.3f, -2, 5}, {-0.2999f, 2, -5}},
        {{0, 0, 1}, {0, 0, -1}},          {{1, 2, 3}, {-2, -4, -6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " -> " << c[1]);
        const Quaternion q = Quaternion::FromToRotation(c[0], c[1]);
        EXPECT_TRUE(Near(q * c[0].normalized(), c[1].normalized(), 1e-6f));
        // The turn is as large as the angle between them, so it is the shortest one.
        const double fx = c[0].x, fy = c[0].y, fz = c[0].z, tx = c[1].x, ty = c[1].y, tz = c[1].z;
        const double cx = fy * tz - fz * ty, cy = fz * tx - fx * tz, cz = fx * ty - fy * tx;
        const double between =
            std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), fx * tx + fy * ty + fz * tz);
        const double half = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
        EXPECT_NEAR(2 * std::atan2(half, std::abs(double(q.w))), between, 1e-6);
    }
    // The small turn about Z.
    EXPECT_TRUE(Near(Quaternion::FromToRotation({1, 0, 0}, {1, 0.001f, 0}),
                     {0, 0, 0.0005f, 0.99999988f}, 1e-7f));
}

TEST(QuaternionSlerp, HalfwayClampedAndShortestArc) {
    const Quaternion quarter = Quaternion::Euler(0, 90, 0);
    // Half of a quarter turn about up: (0, sin 22.5, 0, cos 22.5).
    const Quaternion eighth{0, 0.38268343f, 0, 0.92387953f};
    EXPECT_TRUE(Near(Quaternion::Slerp(Quaternion::identity, quarter, 0.5f), eighth));
    EXPECT_TRUE(Near(Quaternion::Lerp(Quaternion::identity, quarter, 0.5f), eighth));
    EXPECT_TRUE(Near(Quaternion::Slerp(Quaternion::identity, quarter, 2.0f), quarter));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(Quaternion::identity, quarter, 2.0f),
                             Quaternion::Euler(0, 180, 0)));
    // The negated quaternion is the same rotation and must not send the blend the long way.
    const Quaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity, negated, 0.5f), eighth));
    // From heading 0 to 270 the short way is through 315.
    const Quaternion half =
        Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 270, 0), 0.5f);
    EXPECT_TRUE(Near(half.eulerAngles(), {0, 315, 0}, 1e-3f));
}

TEST(QuaternionInverse, UndoesTheRotation) {
    const Quaternion rotations[] = {Quaternion::Euler(30, 45, 60), Quaternion::Euler(0, 200, 0),
                                    Quaternion::AngleAxis(77, {1, -2, 0.5f}),
                                    Quaternion{0, 0, 0, 2}};
    const Vector3 v{1, 2, 3};
    for (const Quaternion& q : rotations) {
        SCOPED_TRACE(testing::Message() << q);
        EXPECT_TRUE(Near(Quaternion::Inverse(q) * q, Quaternion::identity));
        EXPECT_TRUE(Near(q * Quaternion::Inverse(q), Quaternion::identity));
        EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q.normalized() * v), v));
    }
    // Composition order: (a * b) * v turns by b first.
    const Quaternion yaw = Quaternion::Euler(0, 90, 0), pitch = Quaternion::Euler(90, 0, 0);
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::right, yaw * (pitch * Vector3::right)));
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::right, Vector3::back));
}

TEST(QuaternionEulerAngles, RoundTrips) {
    // Canonical triples (x in [0, 90] or [270, 360)) come back as given.
    const Vector3 canonical[] = {{0, 0, 0},     {30, 45, 60}, {10, 200, 350}, {80, 10, 20},
                                 {300, 120, 5}, {0, 359, 0},  {89.5f, 30, 0}, {270.5f, 0, 180}};
    for (const Vector3& e : canonical) {
        SCOPED_TRACE(testing::Message() << "Euler" << e);
        EXPECT_TRUE(Near(Quaternion::Euler(e).eulerAngles(), e, 2e-3f));
    }
    // Others come back in range and as the same rotation.
    const Vector3 others[] = {
        {-30, -45, 0}, {120, 0, 0}, {90, 30, 20}, {270, 30, 20}, {720, -720, 400}};
    for (const Vector3& e : others) {
        SCOPED_TRACE(testing::Message() << "Euler" << e);
        const Vector3 back = Quaternion::Euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), Quaternion::Euler(e)));
    }
    EXPECT_TRUE(Near(Quaternion::Euler(-30, -45, 0).eulerAngles(), {330, 315, 0}, 2e-3f));
    // Straight down, only the difference of heading and roll counts: it all goes to heading.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 20).eulerAngles(), {90, 10, 0}, 0.1f));
}

TEST(QuaternionAngle, AngleRotateTowardsAndEquality) {
    const Quaternion quarter = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, quarter), 90, 1e-3);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 350, 0)), 20,
                1e-3);
    EXPECT_NEAR(Quaternion::Angle(quarter, quarter), 0, 1e-3);

    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, quarter, 30),
                             Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(Near(Quaternion::RotateTowards(Quaternion::identity, quarter, 100), quarter));

    const Quaternion negated{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    EXPECT_TRUE(quarter == negated);
    EXPECT_TRUE(quarter != Quaternion::Euler(0, 91, 0));
    EXPECT_TRUE(Near(Quaternion{0, 0, 0, 0}.normalized(), Quaternion::identity));
    EXPECT_NEAR(Quaternion::Normalize({1, 1, 1, 1}).w, 0.5f, 1e-6);
}

}  // namespace
