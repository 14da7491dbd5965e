#pragma once
// Tweens of canvas values (colour and alpha of graphics and groups, rectangle placement, fill),
// each from the value when it starts, with the component as target (Tween::KillTarget(image)
// stops them; destroying it ends them untouched). A null component gives an empty handle.

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

class UiTween {
  public:
    static Tween Color(Graphic* graphic, engine::Color to, float duration);
    static Tween Fade(Graphic* graphic, float alpha, float duration);
    static Tween Fade(CanvasGroup* group, float alpha, float duration);
    static Tween AnchorPosition(RectTransform* rect, Vector2 to, float duration);
    static Tween SizeDelta(RectTransform* rect, Vector2 to, float duration);
    static Tween FillAmount(Image* image, float to, float duration);
};

}  // namespace engine
