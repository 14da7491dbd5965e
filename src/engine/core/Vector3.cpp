#include "engine/core/Vector3.h"

namespace engine {

namespace {

// A unit vector perpendicular to `direction` (a unit vector), for turns between opposite
// directions where the plane of the turn is not defined.
Vector3 AnyPerpendicular(Vector3 direction) {
    Vector3 axis = Vector3::Cross(direction, Vector3::up);
    if (axis.sqrMagnitude() < 1e-6f)
        axis = Vector3::Cross(direction, Vector3::right);
    return axis.normalized();
}

// Turns unit vector `from` by `radians` towards unit vector `to` in the plane they span.
Vector3 TurnDirection(Vector3 from, Vector3 to, float radians) {
    const float dot = Mathf::Clamp(Vector3::Dot(from, to), -1.0f, 1.0f);
    Vector3 side = to - from * dot;
    if (side.sqrMagnitude() < 1e-12f)
        side = AnyPerpendicular(from);
    else
        side.Normalize();
    return from * std::cos(radians) + side * std::sin(radians);
}

}  // namespace

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float lengthA = a.magnitude();
    const float lengthB = b.magnitude();
    if (lengthA < 1e-6f || lengthB < 1e-6f)
        return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / lengthA;
    const Vector3 dirB = b / lengthB;
    const float theta = std::acos(Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f));
    if (theta < 1e-5f)
        return LerpUnclamped(a, b, t);
    const float length = lengthA + (lengthB - lengthA) * t;
    return TurnDirection(dirA, dirB, theta * t) * length;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxDegreesDelta,
                               float maxMagnitudeDelta) {
    const float lengthA = current.magnitude();
    const float lengthB = target.magnitude();
    if (lengthA < 1e-6f || lengthB < 1e-6f)
        return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 dirA = current / lengthA;
    const Vector3 dirB = target / lengthB;
    const float theta = std::acos(Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f));
    const float length = Mathf::MoveTowards(lengthA, lengthB, maxMagnitudeDelta);
    if (theta < 1e-5f)
        return dirA * length;
    if (maxDegreesDelta < 0.0f) {
        // Turning away ends at the direction opposite the target.
        const float away = -maxDegreesDelta * Mathf::Deg2Rad;
        if (away >= Mathf::PI - theta)
            return -dirB * length;
        return TurnDirection(dirA, dirB, -away) * length;
    }
    const float turn = Mathf::Min(theta, maxDegreesDelta * Mathf::Deg2Rad);
    if (turn >= theta)
        return dirB * length;
    return TurnDirection(dirA, dirB, turn) * length;
}

}  // namespace engine
