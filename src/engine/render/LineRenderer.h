#pragma once
// LineRenderer: a strip through its positions (world space, or the object's local space when
// useWorldSpace is false), its width and colour blended from start to end.

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

namespace engine {

class LineRenderer : public Component {
  public:
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white;
    Color endColor = Color::white;
    bool useWorldSpace = true;

    void SetPositions(std::vector<Vector3> positions);
    const std::vector<Vector3>& positions() const { return positions_; }
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Keeps the first points; new ones are at the origin. Negative counts read as 0.
    void SetPositionCount(int count);
    // False (nothing changes) when index is out of range.
    bool SetPosition(int index, Vector3 position);
    // The origin when index is out of range.
    Vector3 GetPosition(int index) const;

  private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
