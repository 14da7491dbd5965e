/*
 * Gives the object a RectTransform on waking; layout groups skip children without one.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void LayoutElement::Awake() {
    RectTransform::Of(*this);
}

}  // namespace engine
