#pragma once
// Direction helpers on rotations, and the reduction of a turned direction to two spherical
// angles (radians): `a` from the +Z axis, `b` about it from +X towards +Y. The lobbed shell
// takes its launch angle from a direction rebuilt from this pair.

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace zephurra {

class QuaternionExtensions {
  public:
    static engine::Vector3 Forward(engine::Quaternion q) { return q * engine::Vector3::forward; }
    static engine::Vector3 Right(engine::Quaternion q) { return q * engine::Vector3::right; }
    static engine::Vector3 Up(engine::Quaternion q) { return q * engine::Vector3::up; }

    // x = arccos(w.z), y = s * arccos(w.x / max(|w.xy|, smallest float)) with s the sign of
    // w.y (+1 at 0), where w = q * dir. Arguments are clamped to the domain of arccos, so a
    // direction that is a hair longer than 1 gives an angle, not NaN.
    static engine::Vector2 ToAzimuthElevation(engine::Quaternion q, engine::Vector3 dir);
    static engine::Vector2 ToForwardAzimuthElevation(engine::Quaternion q) {
        return ToAzimuthElevation(q, engine::Vector3::forward);
    }
    static engine::Vector2 ToRightAzimuthElevation(engine::Quaternion q) {
        return ToAzimuthElevation(q, engine::Vector3::right);
    }
    static engine::Vector2 ToUpAzimuthElevation(engine::Quaternion q) {
        return ToAzimuthElevation(q, engine::Vector3::up);
    }
    // The unit direction of a pair: (sin a cos b, sin a sin b, cos a).
    static engine::Vector3 FromAzimuthElevation(engine::Vector2 angles);
};

}  // namespace zephurra
