#pragma once
// PoseChain: the local pose of a transform and of each of its parents as last synced, so a
// sync can tell cheaply whether code moved anything (Transform keeps no change flag), and
// whether the chain itself changed (reparenting), which may change a collider's body.

#include <array>

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace engine::detail {

class PoseChain {
  public:
    enum class Change { None, Moved, Reparented };

    // Inline: every query compares every collider.
    Change Compare(const Transform* transform) const {
        if (depth_ < 0)
            return Change::Reparented;
        if (depth_ > kMaxDepth)
            return Change::Moved;
        Change change = Change::None;
        int i = 0;
        for (const Transform* t = transform; t != nullptr; t = t->parent(), ++i) {
            if (i >= depth_)
                return Change::Reparented;
            const Level& level = levels_[static_cast<std::size_t>(i)];
            if (level.transform != t)
                return Change::Reparented;
            if (!Same(level.position, t->localPosition()) ||
                !Same(level.rotation, t->localRotation()) || !Same(level.scale, t->localScale()))
                change = Change::Moved;
        }
        return i == depth_ ? change : Change::Reparented;
    }
    void Capture(const Transform* transform);
    // The next Compare reports a move.
    void Invalidate() { depth_ = -1; }

  private:
    static bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    static bool Same(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    // Deeper trees are not cached: they read as moved on every sync (and a reparenting far
    // above them goes unnoticed).
    static constexpr int kMaxDepth = 8;
    struct Level {
        const Transform* transform = nullptr;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    std::array<Level, kMaxDepth> levels_;
    int depth_ = -1;
};

}  // namespace engine::detail
