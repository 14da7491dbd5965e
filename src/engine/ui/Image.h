#pragma once
// Image: draws a sprite (or, without one, a plain rectangle of its colour) in its rectangle.
// Simple stretches the sprite; Sliced keeps the sprite's borders unscaled; Tiled repeats it;
// Filled shows fillAmount of it, swept by fillMethod from fillOrigin. The pointer hits the whole
// rectangle whatever the fill.

#include "engine/core/Rect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutSource.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string_view>

namespace engine {

class Image : public Graphic, public LayoutSource {
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<const Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Which edge or corner the fill starts from (0 = left / bottom / bottom-left, as the
    // renderer numbers them per method).
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Simple and Filled: keep the sprite's aspect inside the rectangle.
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    // The sprite resource at path, or no sprite (false, logged) when there is none.
    bool SetSprite(std::string_view resourcePath);
    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    // Sizes the rectangle to the sprite's size in canvas units; the anchors collapse to
    // anchorMin so the size is exact. Nothing happens without a sprite.
    void SetNativeSize();
    // Where the sprite is drawn, in the element's own space (the rectangle, or with
    // preserveAspect the largest part of it with the sprite's aspect, around the pivot).
    Rect drawingRect() const;

    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;

  private:
    float PreferredSize(int axis) const;

    float fillAmount_ = 1.0f;
};

}  // namespace engine
