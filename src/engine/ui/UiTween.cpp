/*
 * Each method checks its component, then hands Tween::To a getter, a setter, the end value and the
 * duration. Because a getter is passed instead of a value, the start can be read when the tween
 * begins. The lambdas hold raw pointers, so SetTarget is what ties a tween to its component's
 * life.
 */
#include "engine/ui/UiTween.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// engine::Color is spelled out because plain Color names this method inside the class.
Tween UiTween::Color(Graphic* graphic, engine::Color to, float duration) {
    if (graphic == nullptr)
        return {};
    return Tween::To([graphic] { return graphic->color; },
                     [graphic](engine::Color c) { graphic->color = c; }, to, duration)
        .SetTarget(graphic);
}

Tween UiTween::Fade(Graphic* graphic, float alpha, float duration) {
    if (graphic == nullptr)
        return {};
    // Writes alpha alone, so red, green and blue can change meanwhile; a Color tween on the same
    // graphic writes alpha too and would compete with this one.
    return Tween::To([graphic] { return graphic->color.a; },
                     [graphic](float a) { graphic->color.a = a; }, alpha, duration)
        .SetTarget(graphic);
}

Tween UiTween::Fade(CanvasGroup* group, float alpha, float duration) {
    if (group == nullptr)
        return {};
    return Tween::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; },
                     alpha, duration)
        .SetTarget(group);
}

Tween UiTween::AnchorPosition(RectTransform* rect, Vector2 to, float duration) {
    if (rect == nullptr)
        return {};
    return Tween::To([rect] { return rect->anchoredPosition(); },
                     [rect](Vector2 p) { rect->SetAnchoredPosition(p); }, to, duration)
        .SetTarget(rect);
}

Tween UiTween::SizeDelta(RectTransform* rect, Vector2 to, float duration) {
    if (rect == nullptr)
        return {};
    return Tween::To([rect] { return rect->sizeDelta(); },
                     [rect](Vector2 s) { rect->SetSizeDelta(s); }, to, duration)
        .SetTarget(rect);
}

Tween UiTween::FillAmount(Image* image, float to, float duration) {
    if (image == nullptr)
        return {};
    return Tween::To([image] { return image->fillAmount(); },
                     [image](float f) { image->SetFillAmount(f); }, to, duration)
        .SetTarget(image);
}

}  // namespace engine
