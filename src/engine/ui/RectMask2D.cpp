/*
 * Supplies a mask's clip rectangle as the upright bounds of its world corners, while points are
 * tested against the rectangle itself, even when rotated.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RectMask2D::Awake() {
    RectTransform::Of(*this);
}

Rect RectMask2D::screenRect() const {
    return RectTransform::Of(*gameObject())->worldRect();
}

bool RectMask2D::AllowPoint(const GameObject& object, Vector2 screenPoint) {
    // Starts at the object itself; without an enabled mask up to the root, the point is allowed.
    for (const Transform* t = object.transform(); t != nullptr; t = t->parent()) {
        for (const RectMask2D* mask : t->gameObject()->GetComponents<RectMask2D>()) {
            if (mask->enabled() &&
                !RectTransform::Of(*t->gameObject())->ContainsWorldPoint(screenPoint))
                return false;
        }
    }
    return true;
}

}  // namespace engine
