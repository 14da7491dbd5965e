#pragma once
// ScrollRect: a scroll view. `content` moves inside `viewport` (the scroll view's own rectangle
// when empty) along the enabled axes, by dragging, by the wheel or by ScrollBy.
//
// Bounds are compared in the viewport's space; content smaller than the viewport counts as
// viewport-sized around its pivot. Clamped movement never shows space beyond the content's
// edges; Unrestricted lets it go anywhere. After a drag the content glides on (inertia), slowing
// by decelerationRate per second, and stops at the edges.
// Normalized position: 0 shows the left / bottom end, 1 the right / top end.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public PointerHandler {
  public:
    enum class MovementType { Unrestricted, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // Canvas units per wheel step.
    float scrollSensitivity = 1.0f;
    // The normalized position after every move.
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = Vector2::zero; }

    Vector2 normalizedPosition() const;
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    // Clamped to 0..1 when movement is clamped.
    void SetNormalizedPosition(Vector2 value);
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    // Moves the content by delta canvas units (positive y moves it up), then clamps.
    void ScrollBy(Vector2 delta);

    unsigned HandledPointerEvents() const override {
        return PointerEvent::InitializePotentialDrag | PointerEvent::BeginDrag |
               PointerEvent::Drag | PointerEvent::EndDrag | PointerEvent::Scroll;
    }
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    void Awake() override;
    void LateUpdate() override;

  private:
    struct Bounds {
        Vector2 min;
        Vector2 max;
        Vector2 size() const { return max - min; }
    };

    RectTransform* viewRect() const;
    Rect ViewBounds() const;
    Bounds ContentBounds() const;
    // What moving the content by delta would take to keep it inside the view (zero when it
    // would stay inside, or when movement is unrestricted).
    Vector2 CalculateOffset(Vector2 delta) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(float value, int axis);
    // Moves the content to an anchored position along the enabled axes.
    void SetContentAnchoredPosition(Vector2 position);
    Vector2 LocalCursor(Vector2 screenPoint) const;

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartCursor_;
    Vector2 contentStartPosition_;
    Vector2 previousPosition_;
};

}  // namespace engine
