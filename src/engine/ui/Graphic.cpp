/*
 * Resolves what a drawn element needs from its surroundings: its canvas, its final colour and
 * whether a pointer lands on it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() {
    RectTransform::Of(*this);
}

RectTransform* Graphic::rectTransform() {
    return RectTransform::Of(*this);
}

const RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(*gameObject());
}

Canvas* Graphic::canvas() const {
    for (const Transform* t = transform(); t != nullptr; t = t->parent()) {
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>()) {
            // A disabled canvas does not end the search, so a nested element falls back to the
            // next enabled one above.
            if (c->enabled())
                return c;
        }
    }
    return nullptr;
}

Color Graphic::drawColor() const {
    Color c = color * stateTint;
    // Group alpha multiplies in last: colour alpha 0.8, tint alpha 1 and group alpha 0.5 give 0.4.
    c.a *= CanvasGroup::EffectiveAlpha(*gameObject());
    return c;
}

bool Graphic::IsRaycastHit(Vector2 screenPoint) const {
    // The flags come first, which spares the geometry and mask tests for graphics that cannot be
    // hit.
    if (!raycastTarget || !isActiveAndEnabled())
        return false;
    return rectTransform()->ContainsWorldPoint(screenPoint) &&
           RectMask2D::AllowPoint(*gameObject(), screenPoint);
}

}  // namespace engine
