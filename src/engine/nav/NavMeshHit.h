#pragma once
// NavMeshHit: where a sample or a ray on the mesh ended.

#include "engine/core/Vector3.h"

namespace engine {

struct NavMeshHit {
    Vector3 position;    // on the mesh
    Vector3 normal;      // Raycast: the blocking edge's normal in the ground plane; else zero
    float distance = 0;  // from the query point (units)
    bool hit = false;
};

}  // namespace engine
