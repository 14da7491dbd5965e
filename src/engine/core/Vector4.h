/*
 * Holds four floats by value and gives them componentwise arithmetic, lengths and interpolation.
 * The compound operators are written through the binary ones, so a change to those reaches both
 * forms. Lengths, distances, normalizing and the == test all rest on sqrMagnitude, which counts w
 * like the other components.
 */
#pragma once
// A 4-component vector (homogeneous points, shader values). == is approximate: squared
// distance below 1e-10.

#include <cassert>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static const Vector4 zero;
    static const Vector4 one;

    // The default w of 0 makes a homogeneous direction, which a translation leaves alone; pass 1
    // for a point.
    static constexpr Vector4 FromVector3(Vector3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
    // Drops w without dividing by it, so a projected point has to be divided by w first.
    constexpr Vector3 ToVector3() const { return {x, y, z}; }

    constexpr float& operator[](int i) {
        // With asserts compiled out, an index other than 0, 1 or 2 reaches w.
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero for a vector too short to have a direction.
    Vector4 normalized() const {
        const float m = magnitude();
        return m > 1e-5f ? Vector4{x / m, y / m, z / m, w / m} : Vector4{};
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(Vector4 o) { return *this = *this + o; }
    constexpr Vector4& operator-=(Vector4 o) { return *this = *this - o; }
    constexpr Vector4& operator*=(float s) { return *this = *this * s; }
    constexpr Vector4& operator/=(float s) { return *this = *this / s; }
    // Not transitive: a chain of equal neighbours can end in unequal vectors. A NaN component
    // makes this false and != true.
    constexpr bool operator==(Vector4 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr bool operator!=(Vector4 o) const { return !(*this == o); }

    static constexpr float Dot(Vector4 a, Vector4 b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        // A t of 1.5 gives the same result as 1; LerpUnclamped would go half the way again beyond
        // b.
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return a + (b - a) * t;
    }
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
        const Vector4 delta = target - current;
        const float distance = delta.magnitude();
        // Returning target itself avoids overshoot and rounding: from 0 to 10 along x, a step of 3
        // gives 3 and a step of 12 gives exactly 10. The zero test matters for a negative step,
        // where the division below would otherwise be 0 / 0.
        if (distance <= maxDistanceDelta || distance == 0.0f)
            return target;
        return current + delta / distance * maxDistanceDelta;
    }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z),
                Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z),
                Mathf::Max(a.w, b.w)};
    }
};

constexpr Vector4 operator*(float s, Vector4 v) {
    return v * s;
}

// Defined out here because Vector4 is still incomplete inside its own body.
inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace engine
