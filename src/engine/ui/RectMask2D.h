#pragma once
// RectMask2D: clips the elements below it (and its own) to its rectangle, for drawing and for
// the pointer, as a scroll view's viewport does.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"

namespace engine {

class GameObject;

class RectMask2D : public Component {
  public:
    // The clip rectangle in screen pixels.
    Rect screenRect() const;

    // Whether every enabled RectMask2D at or above `object` contains the screen point.
    static bool AllowPoint(const GameObject& object, Vector2 screenPoint);

    void Awake() override;
};

}  // namespace engine
