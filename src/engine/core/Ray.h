#pragma once
// A half line: origin plus a unit direction (normalised when made; a zero direction stays
// zero).

#include "engine/core/Vector3.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}

    // The point `distance` units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
