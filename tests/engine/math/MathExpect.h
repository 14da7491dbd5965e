/*
 * Gives the tests printable vectors, quaternions and colours, and closeness checks that return a
 * gtest AssertionResult for use inside EXPECT_TRUE or ASSERT_TRUE. Near measures the length of the
 * whole difference, while SameRotation measures the angle between two quaternions. On failure each
 * check streams its values through the printers defined here.
 */
#pragma once
// Component-wise closeness checks that print both values on failure.

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// The printers sit in the namespace of their types, so argument-dependent lookup finds them from
// mathtest and from gtest.
inline std::ostream& operator<<(std::ostream& out, Vector2 v) {
    return out << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, Vector3 v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& out, Quaternion q) {
    return out << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& out, Color c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine

namespace mathtest {

// The longest difference that still passes; the limit itself is included.
constexpr float kTolerance = 1e-4f;

// Errors in several components add up: 0.00008 off in both x and y is 0.000113 in length and
// fails, although each one alone would pass.
inline testing::AssertionResult Near(engine::Vector3 actual, engine::Vector3 expected,
                                     float tolerance = kTolerance) {
    if ((actual - expected).magnitude() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

inline testing::AssertionResult Near(engine::Vector2 actual, engine::Vector2 expected,
                                     float tolerance = kTolerance) {
    if ((actual - expected).magnitude() <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

// Components, not rotations: q and -q differ here.
inline testing::AssertionResult Near(engine::Quaternion actual, engine::Quaternion expected,
                                     float tolerance = kTolerance) {
    const float dx = actual.x - expected.x, dy = actual.y - expected.y;
    const float dz = actual.z - expected.z, dw = actual.w - expected.w;
    // Both sides are squared to avoid a square root. Squaring drops the sign, so the tolerance
    // must not be negative.
    if (dx * dx + dy * dy + dz * dz + dw * dw <= tolerance * tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

inline testing::AssertionResult Near(engine::Color actual, engine::Color expected,
                                     float tolerance = kTolerance) {
    // This relies on subtraction keeping negative components; if they were cut to 0, a colour that
    // is too dark would pass. Alpha counts like the other three.
    const engine::Color d = actual - expected;
    if (d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a <= tolerance * tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not " << expected;
}

// Same rotation (either sign).
inline testing::AssertionResult SameRotation(engine::Quaternion actual,
                                             engine::Quaternion expected) {
    // The angle is in degrees, and q and -q are 0 apart. A NaN angle fails the comparison below
    // and is reported as a difference.
    const float angle = engine::Quaternion::Angle(actual, expected);
    if (angle < 0.01f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << actual << " differs from " << expected << " by " << angle << " degrees";
}

}  // namespace mathtest
