#pragma once
// A rotation in the world's left-handed, Y-up frame. Angles are in degrees; a positive angle
// about an axis turns clockwise when seen from the axis' tip, so AngleAxis(90, up) * forward ==
// right. Euler angles are applied about Z first, then X, then Y (q = qY * qX * qZ): y is the
// heading (atan2(x, z) of the forward vector), x the pitch (positive looks down), z the roll.
//
// == compares rotations, not components: q and -q are the same rotation, so two quaternions
// are equal when |Dot| is within 1e-6 of 1.

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static const Quaternion identity;

    // Hamilton product: (a * b) * v rotates v by b first, then by a.
    constexpr Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        const Vector3 axis{x, y, z};
        const Vector3 t = Vector3::Cross(axis, v) * 2.0f;
        return v + t * w + Vector3::Cross(axis, t);
    }
    constexpr Quaternion& operator*=(Quaternion o) { return *this = *this * o; }
    bool operator==(Quaternion o) const { return Mathf::Abs(Dot(*this, o)) > 1.0f - 1e-6f; }
    bool operator!=(Quaternion o) const { return !(*this == o); }

    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // The shortest rotation taking direction `from` to direction `to`; for opposite directions
    // a half turn about some axis perpendicular to both.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // The rotation whose forward is `forward` and whose up is as close to `up` as it can be.
    // A zero forward gives identity; an up parallel to forward is replaced by the shortest turn
    // from the world's forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear blend along the shorter arc; t is clamped to 0..1.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion q);
    // The angle in degrees of the rotation taking a to b.
    static float Angle(Quaternion a, Quaternion b);
    // Turns from towards to by at most maxDegreesDelta.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // A zero quaternion gives identity.
    static Quaternion Normalize(Quaternion q);

    Quaternion normalized() const { return Normalize(*this); }
    // Euler angles (degrees, each in [0, 360)) such that Euler(eulerAngles()) == *this.
    Vector3 eulerAngles() const;
    // angle in [0, 360] degrees, axis a unit vector ((1, 0, 0) for no rotation).
    void ToAngleAxis(float& angle, Vector3& axis) const;
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine
