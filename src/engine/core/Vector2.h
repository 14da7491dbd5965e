/*
 * Plain value type for 2D arithmetic, with operations that return new vectors and a few that
 * change the vector in place. Degenerate input is handled by thresholds, so near-zero lengths give
 * a zero vector or angle rather than a division by zero. The clamped and signed variants build on
 * their simpler counterparts.
 */
#pragma once
// A 2D vector (screen and canvas positions, stick axes). == is approximate: two vectors are
// equal when their squared distance is below 1e-10, so values that went through float
// arithmetic still compare equal.

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 right;
    static const Vector2 left;

    // The range is checked by assert alone; with NDEBUG defined, any index other than 0 reads y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero for a vector too short to have a direction.
    Vector2 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr Vector2& operator/=(float s) { return *this = *this / s; }
    // Equal means closer than about 1e-5. This isn't transitive: a == b and b == c don't imply a
    // == c.
    constexpr bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr bool operator!=(Vector2 o) const { return !(*this == o); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside 0..1 extrapolates: from 2 to 6 with t 1.5 gives 8.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // From (0, 0) towards (3, 4) with a step of 1 the result is (0.6, 0.8). A negative step moves
    // away from the target.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 delta = target - current;
        const float distance = delta.magnitude();
        // The zero test matters for a negative step, where the first test fails and the division
        // below would be by zero.
        if (distance <= maxDistanceDelta || distance == 0.0f)
            return target;
        return current + delta / distance * maxDistanceDelta;
    }
    // Unsigned angle in degrees, 0 when either vector is zero.
    static float Angle(Vector2 from, Vector2 to) {
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f)
            return 0.0f;
        // Rounding can push the quotient just past 1, where acos would return NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when `to` lies counter-clockwise of `from`.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign comes from the 2D cross product: right to up gives 1 * 1 - 0 * 0 = 1, so +90.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Compares squares, so the root is taken only when the vector is too long. (3, 4) limited to 1
    // becomes (0.6, 0.8).
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sqr = v.sqrMagnitude();
        if (sqr > maxLength * maxLength)
            return v / std::sqrt(sqr) * maxLength;
        return v;
    }
    // Expects a unit normal. (1, -1) against (0, 1) has dot -1 and becomes (1, 1).
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    // A quarter turn counter-clockwise: right becomes up.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
};

constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

// Defined after the struct because Vector2 is still incomplete inside its own body.
inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};

}  // namespace engine
