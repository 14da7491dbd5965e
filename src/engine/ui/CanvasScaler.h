#pragma once
// CanvasScaler: sets its canvas's scale factor from the screen size.
//   ConstantPixelSize:   scaleFactor as set.
//   ScaleWithScreenSize: the screen against referenceResolution, by screenMatchMode:
//     MatchWidthOrHeight  2^lerp(log2(w / rw), log2(h / rh), matchWidthOrHeight)
//     Expand              min(w / rw, h / rh)   (the whole reference area fits)
//     Shrink              max(w / rw, h / rh)   (the reference area fills the screen)

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 follows the width, 1 the height.
    float matchWidthOrHeight = 0.0f;
    // Sprite pixels per canvas unit at scale 1 (native sizes of images).
    float referencePixelsPerUnit = 100.0f;

    // The factor for a screen of this size in pixels; 1 for a degenerate screen or reference.
    float ScaleFactorFor(Vector2 screenSize) const;

    static float ScaleWithScreenSize(Vector2 screenSize, Vector2 referenceResolution,
                                     ScreenMatchMode mode, float matchWidthOrHeight);
};

}  // namespace engine
