/*
 * Records a transform and its parents from the leaf upward, the order in which Compare walks them
 * again.
 */
#include "engine/physics/PoseChain.h"

#include "engine/core/Transform.h"

namespace engine::detail {

void PoseChain::Capture(const Transform* transform) {
    int i = 0;
    for (const Transform* t = transform; t != nullptr; t = t->parent(), ++i) {
        if (i >= kMaxDepth) {
            // A ninth level stores depth 9, which Compare answers before reading levels_.
            depth_ = kMaxDepth + 1;
            return;
        }
        levels_[static_cast<std::size_t>(i)] = {t, t->localPosition(), t->localRotation(),
                                                t->localScale()};
    }
    depth_ = i;
}

}  // namespace engine::detail
