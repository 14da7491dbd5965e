#pragma once
// NavMeshPath: the corners of a route over the mesh (the straight path through the polygons
// it crosses). corners[0] is the start put on the mesh, the last corner the goal put on the
// mesh; every corner lies on the mesh surface. Empty after a failed query.

#include <vector>

#include "engine/core/Vector3.h"
#include "engine/nav/NavStatus.h"

namespace engine {

class NavMeshPath {
  public:
    std::vector<Vector3> corners;
    NavStatus status = NavStatus::NoPath;

    void Clear() {
        corners.clear();
        status = NavStatus::NoPath;
    }
    // Sum of the legs between corners, in units.
    float Length() const;
};

}  // namespace engine
