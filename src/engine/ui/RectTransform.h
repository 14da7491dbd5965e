#pragma once
// RectTransform: the rectangle of a canvas element, placed inside its parent's rectangle.
//
// The object's Transform stays the one place and tree: its parent is the layout parent, its
// local scale and rotation apply, and its local x/y are kept equal to where the anchors put the
// pivot. anchoredPosition is the pivot's offset from the anchor reference point (the point of
// the anchor rectangle at the pivot's fraction); when the parent's rectangle changes the element
// follows its anchors. A move made straight on the Transform (a position tween, SetParent) is
// adopted: the anchored position is worked back from it the next time the rectangle is read.
//
//   rect size    = parent size * (anchorMax - anchorMin) + sizeDelta
//   rect origin  = -pivot * size                         (own local space, pivot at 0)
//   local x/y    = anchor reference + anchoredPosition
//
// An element without a RectTransform parent sits in a zero-sized parent rectangle at the parent
// Transform's origin.

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <array>

namespace engine {

class GameObject;

class RectTransform final : public Component {
  public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    // The object's RectTransform, added when it has none.
    static RectTransform* Of(GameObject& object);
    static RectTransform* Of(Component& component);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    // Changing anchors, pivot or size keeps the anchored position (the rectangle moves with them).
    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 value);
    void SetSizeDelta(Vector2 value);
    void SetAnchoredPosition(Vector2 value);

    // The lower-left and upper-right corners' offsets from their anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    // In the element's own space (the pivot at the origin), before scale and rotation.
    Rect rect() const;
    // Sizes the element along one axis to `size`, keeping its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the element to one edge of its parent, `inset` in from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners in world space (screen pixels under an overlay canvas): lower left, upper left,
    // upper right, lower right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // Bounds of the world corners.
    Rect worldRect() const;
    // A world (screen) point in the element's own space, as rect() is given.
    Vector2 WorldToLocal(Vector2 worldPoint) const;
    // Whether a world (screen) point falls in the element's rectangle (min edges in, max out).
    bool ContainsWorldPoint(Vector2 worldPoint) const;

    // The parent object's RectTransform; nullptr when it has none.
    RectTransform* parentRect() const;

    // Writes the anchored placement into the Transform for this element and those above it, so
    // world positions read from Transforms are current. Reads here do it themselves.
    void SyncHierarchy() const;
    // The same for this element and everything below it (the canvas does this every frame).
    void SyncTree() const;

  private:
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;
    // Adopts an outside move of the Transform, then writes the anchored placement.
    void Sync() const;
    // Changes a layout value without losing a pending outside move.
    template <typename Change>
    void Modify(Change change);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_;
    // Local x/y as last written, to tell our writes from outside moves.
    mutable Vector2 written_;
};

}  // namespace engine
