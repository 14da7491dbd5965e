#pragma once
// Graphic: a drawn canvas element (Image, Text). Its colour, times the state tint a Selectable
// gives it, with the alpha of the CanvasGroups above it, is what the renderer draws.
// raycastTarget makes it take the pointer (see EventSystem), even when fully transparent.

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    Color color = Color::white;
    bool raycastTarget = true;
    // Written by the Selectable whose target this is (pressed or disabled look).
    Color stateTint = Color::white;

    RectTransform* rectTransform();
    const RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above this object; nullptr outside any canvas.
    Canvas* canvas() const;
    Color drawColor() const;
    // The alpha the element is drawn with.
    float drawAlpha() const { return drawColor().a; }

    // Whether a screen point lands on this graphic for the pointer: it is active and enabled, a
    // raycast target, the point is in its rectangle and inside every RectMask2D above it.
    // CanvasGroups that block raycasts are the caller's to check.
    virtual bool IsRaycastHit(Vector2 screenPoint) const;

    void Awake() override;
};

}  // namespace engine
