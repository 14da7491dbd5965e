/*
 * Works out a canvas's scale from the screen size; a zero, negative or non-finite result falls
 * back to 1.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ScaleWithScreenSize(Vector2 screen, Vector2 reference, ScreenMatchMode mode,
                                        float match) {
    // Written as a negated test so that NaN sizes also end here, ahead of the divisions and
    // logarithms.
    if (!(screen.x > 0.0f && screen.y > 0.0f && reference.x > 0.0f && reference.y > 0.0f))
        return 1.0f;
    const float byWidth = screen.x / reference.x;
    const float byHeight = screen.y / reference.y;
    switch (mode) {
        case ScreenMatchMode::Expand:
            return std::min(byWidth, byHeight);
        case ScreenMatchMode::Shrink:
            return std::max(byWidth, byHeight);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending logarithms makes doubling and halving cancel: ratios 2 and 0.5 at match 0.5 give
    // 2^0 = 1, where a plain average would give 1.25.
    const float logWeighted =
        Mathf::Lerp(std::log2(byWidth), std::log2(byHeight), Mathf::Clamp01(match));
    return std::exp2(logWeighted);
}

float CanvasScaler::ScaleFactorFor(Vector2 screenSize) const {
    const float factor = uiScaleMode == ScaleMode::ConstantPixelSize
                             ? scaleFactor
                             : ScaleWithScreenSize(screenSize, referenceResolution, screenMatchMode,
                                                   matchWidthOrHeight);
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

}  // namespace engine
