/*
 * Holds the strip's points and checks each index before it reaches the vector.
 */
#include "engine/render/LineRenderer.h"

#include <cstddef>
#include <utility>

namespace engine {

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
    positions_ = std::move(positions);
}

void LineRenderer::SetPositionCount(int count) {
    // Tests the sign before the cast, since -1 would become a huge unsigned size.
    positions_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

bool LineRenderer::SetPosition(int index, Vector3 position) {
    // Valid indices run from 0 to positionCount() - 1, so an empty strip rejects all.
    if (index < 0 || index >= positionCount())
        return false;
    positions_[static_cast<std::size_t>(index)] = position;
    return true;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount())
        return Vector3::zero;
    return positions_[static_cast<std::size_t>(index)];
}

}  // namespace engine
