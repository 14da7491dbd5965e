#pragma once
// A 3D vector in the world's left-handed, Y-up frame: forward is +Z, right +X, up +Y, and
// Cross(up, forward) == right. == is approximate: two vectors are equal when their squared
// distance is below 1e-10, so values that went through float arithmetic still compare equal.
// Angles are in degrees.

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"

namespace engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 forward;
    static const Vector3 back;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 right;
    static const Vector3 left;

    // The vector (v.x, v.y, 0), and back again dropping z.
    static constexpr Vector3 FromVector2(Vector2 v) { return {v.x, v.y, 0.0f}; }
    constexpr Vector2 ToVector2() const { return {x, y}; }

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero for a vector too short to have a direction.
    Vector3 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr bool operator!=(Vector3 o) const { return !(*this == o); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Steps at most maxDistanceDelta towards target and never overshoots it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 delta = target - current;
        const float distance = delta.magnitude();
        if (distance <= maxDistanceDelta || distance == 0.0f)
            return target;
        return current + delta / distance * maxDistanceDelta;
    }
    // Turns a's direction towards b's and interpolates the length; t is clamped to 0..1.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t);
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    // Turns current's direction towards target's by at most maxDegreesDelta and moves its
    // length by at most maxMagnitudeDelta. A negative maxDegreesDelta turns away, at most to the
    // direction opposite target's.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxDegreesDelta,
                                 float maxMagnitudeDelta);

    // Unsigned angle in degrees, 0 when either vector is zero.
    static float Angle(Vector3 from, Vector3 to) {
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f)
            return 0.0f;
        return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when the turn from `from` to `to` is clockwise seen from the tip of axis
    // (SignedAngle(forward, right, up) == 90).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sqr = Dot(onNormal, onNormal);
        if (sqr < 1e-15f)
            return {};
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        return v - Project(v, planeNormal);
    }
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sqr = v.sqrMagnitude();
        if (sqr > maxLength * maxLength)
            return v / std::sqrt(sqr) * maxLength;
        return v;
    }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};

}  // namespace engine
