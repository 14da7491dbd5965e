#pragma once
// Conversions between the engine's math types and Bullet's. Bullet's algebra has no
// handedness of its own, so the components carry over unchanged.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine::detail {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(Vector3 position, Quaternion rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

}  // namespace engine::detail
