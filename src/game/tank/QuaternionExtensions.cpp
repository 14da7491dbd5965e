/*
 * Turns a rotated unit direction into two angles and such a pair back into a direction.
 */
#include "game/tank/QuaternionExtensions.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace zephurra {

using engine::Mathf;

engine::Vector2 QuaternionExtensions::ToAzimuthElevation(engine::Quaternion q,
                                                         engine::Vector3 dir) {
    const engine::Vector3 w = q * dir;
    const float a = std::acos(Mathf::Clamp(w.z, -1.0f, 1.0f));
    // The lower bound avoids a division by zero when w lies along Z; there sin(a) is 0, so b has
    // no effect on the rebuilt direction.
    const float xy = Mathf::Max(std::sqrt(w.x * w.x + w.y * w.y), Mathf::Epsilon);
    const float s = w.y < 0.0f ? -1.0f : 1.0f;
    // arccos covers only 0 to pi, so the sign of w.y picks the half.
    const float b = s * std::acos(Mathf::Clamp(w.x / xy, -1.0f, 1.0f));
    return {a, b};
}

engine::Vector3 QuaternionExtensions::FromAzimuthElevation(engine::Vector2 angles) {
    return {std::sin(angles.x) * std::cos(angles.y), std::sin(angles.x) * std::sin(angles.y),
            std::cos(angles.x)};
}

}  // namespace zephurra
