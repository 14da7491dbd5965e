/*
 * Adds up the distances between neighbouring corners; a path with fewer than two corners measures
 * 0.
 */
#include "engine/nav/NavMeshPath.h"

namespace engine {

float NavMeshPath::Length() const {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i)
        length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

}  // namespace engine
