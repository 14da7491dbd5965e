/*
 * Resizes the object's own rectangle, one axis at a time, to its minimum or preferred layout size.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::Awake() {
    RectTransform::Of(*this);
}

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained)
        return;
    RectTransform* rect = RectTransform::Of(*this);
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                                : LayoutUtility::GetPreferredSize(*rect, axis);
    // The axis index is cast straight to the enum, so RectTransform::Axis must number horizontal 0
    // and vertical 1.
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

}  // namespace engine
