/*
 * Loads an image's sprite and derives its sizes from it. pixelsPerUnit converts sprite pixels to
 * canvas units for both the native size and the preferred layout size, while drawingRect fits the
 * sprite's shape into the current rectangle.
 */
#include "engine/ui/Image.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = Mathf::Clamp01(amount);
}

bool Image::SetSprite(std::string_view resourcePath) {
    sprite = Resources::Load<Sprite>(resourcePath);
    if (!sprite)
        Log::Warningf("sprite not found: {}", resourcePath);
    return sprite != nullptr;
}

float Image::pixelsPerUnit() const {
    const float spritePixels = sprite ? sprite->pixelsPerUnit : 100.0f;
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit : 100.0f;
    // A sprite at 200 on a canvas at 100 gives 2, so 64 pixels span 32 units. The fallback to 1
    // keeps the result positive, since callers divide by it.
    return reference > 0.0f && spritePixels > 0.0f ? spritePixels / reference : 1.0f;
}

void Image::SetNativeSize() {
    if (!sprite)
        return;
    RectTransform* rect = rectTransform();
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta(sprite->size() / pixelsPerUnit());
}

Rect Image::drawingRect() const {
    const Rect r = rectTransform()->rect();
    if (!preserveAspect || !sprite || (type != Type::Simple && type != Type::Filled))
        return r;
    const Vector2 spriteSize = sprite->size();
    // Empty sizes leave before the ratios below, which would otherwise divide by zero.
    if (spriteSize.x <= 0.0f || spriteSize.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f)
        return r;
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = rectTransform()->pivot();
    Rect fitted = r;
    // The wider shape keeps the full width and loses height. A 200x100 sprite in a 100x100
    // rectangle gets height 50, and pivot y 0.5 raises its bottom edge by 25.
    if (spriteRatio > rectRatio) {
        fitted.height = r.width / spriteRatio;
        fitted.y += (r.height - fitted.height) * pivot.y;
    } else {
        fitted.width = r.height * spriteRatio;
        fitted.x += (r.width - fitted.width) * pivot.x;
    }
    return fitted;
}

float Image::PreferredSize(int axis) const {
    if (!sprite)
        return 0.0f;
    // These types ask for just their two borders along the axis, since the middle part can stretch
    // or repeat to whatever size is given.
    if (type == Type::Sliced || type == Type::Tiled) {
        const float borders =
            axis == 0 ? sprite->border.x + sprite->border.z : sprite->border.y + sprite->border.w;
        return borders / pixelsPerUnit();
    }
    return sprite->size()[axis] / pixelsPerUnit();
}

float Image::preferredWidth() const {
    return PreferredSize(0);
}

float Image::preferredHeight() const {
    return PreferredSize(1);
}

}  // namespace engine
