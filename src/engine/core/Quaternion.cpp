#include "engine/core/Quaternion.h"

namespace engine {

namespace {

// A unit vector perpendicular to unit vector `direction`.
Vector3 AnyPerpendicular(Vector3 direction) {
    Vector3 axis = Vector3::Cross(direction, Vector3::up);
    if (axis.sqrMagnitude() < 1e-6f)
        axis = Vector3::Cross(direction, Vector3::right);
    return axis.normalized();
}

// The rotation of an orthonormal basis given as the columns of a rotation matrix.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Divide by the largest of the four candidates to stay well-conditioned.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

// Wraps degrees into [0, 360); float rounding can otherwise yield exactly 360.
float WrapDegrees(float degrees) {
    const float wrapped = Mathf::Repeat(degrees, 360.0f);
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    const Vector3 unit = axis.normalized();
    if (unit.sqrMagnitude() == 0.0f)
        return identity;
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    return AngleAxis(y, Vector3::up) * AngleAxis(x, Vector3::right) *
           AngleAxis(z, Vector3::forward);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    const Vector3 f = from.normalized();
    const Vector3 t = to.normalized();
    if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f)
        return identity;
    // (f x t, 1 + f.t), normalised, turns f onto t about their common perpendicular. 1 + f.t is
    // taken as |f + t|^2 / 2, which keeps its precision near opposite directions.
    const Vector3 c = Vector3::Cross(f, t);
    const float w = 0.5f * (f + t).sqrMagnitude();
    const bool opposite = Vector3::Dot(f, t) < 0.0f;
    if (opposite && c.sqrMagnitude() < 1e-14f) {
        // No plane float can tell: a true half turn.
        const Vector3 axis = AnyPerpendicular(f);
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Near opposite the cross product is small and its rounding tilts it off the plane
    // perpendicular to f, which would swing the result far off; put it back in that plane.
    const Vector3 axis = opposite ? c - f * Vector3::Dot(c, f) : c;
    return Normalize({axis.x, axis.y, axis.z, w});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f)
        return identity;
    Vector3 right = Vector3::Cross(up, f);
    if (right.sqrMagnitude() < 1e-12f)
        return FromToRotation(Vector3::forward, f);
    right.Normalize();
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float dot = Dot(a, b);
    // Take the shorter arc: b and -b are the same rotation.
    if (dot < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    if (dot > 0.9995f)
        return LerpUnclamped(a, b, t);
    const float theta = std::acos(Mathf::Clamp(dot, -1.0f, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalize(
        {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (Dot(a, b) < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float norm = Dot(q, q);
    if (norm == 0.0f)
        return identity;
    return {-q.x / norm, -q.y / norm, -q.z / norm, q.w / norm};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const Quaternion d = Inverse(Normalize(a)) * Normalize(b);
    const float sinHalf = Vector3{d.x, d.y, d.z}.magnitude();
    // atan2 keeps small angles exact where acos of a dot product near 1 would not.
    return 2.0f * std::atan2(sinHalf, Mathf::Abs(d.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
    const float length = std::sqrt(Dot(q, q));
    if (length < 1e-12f)
        return identity;
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    // Entries of the rotation matrix R = Ry * Rx * Rz that determine the three angles.
    const float r01 = 2.0f * (q.x * q.y - q.w * q.z);
    const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float r02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float r10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float r12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float cosX = std::sqrt(r10 * r10 + r11 * r11);
    const float x = std::atan2(-r12, cosX);
    float y = 0.0f;
    float z = 0.0f;
    // Looking (nearly) straight down or up, only y - z (or y + z) is well defined, so it all
    // goes to y. The threshold balances that error against the noise of splitting y and z
    // from entries that shrink with cos x.
    if (cosX > 1.5e-4f) {
        y = std::atan2(r02, r22);
        z = std::atan2(r10, r11);
    } else if (-r12 > 0.0f) {
        y = std::atan2(r01, r00);
    } else {
        y = std::atan2(-r01, r00);
    }
    return {WrapDegrees(x * Mathf::Rad2Deg), WrapDegrees(y * Mathf::Rad2Deg),
            WrapDegrees(z * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = normalized();
    const Vector3 v{q.x, q.y, q.z};
    const float sinHalf = v.magnitude();
    angle = 2.0f * std::atan2(sinHalf, q.w) * Mathf::Rad2Deg;
    axis = sinHalf > 1e-7f ? v / sinHalf : Vector3::right;
}

}  // namespace engine
