#pragma once
// OnScreenStick: a touch stick on the canvas. Put it on an element with a raycast-target
// graphic; a press on it starts the stick, dragging writes the two axes (each -1..1, the drag's
// offset from the origin divided by radius, clamped to the circle), and the release sets both
// back to 0. The origin is the centre of the element's rectangle (fixedOrigin) or the point
// where the press lands. Distances are screen pixels. Only the pointer that pressed moves it.
//
// It also keeps the attack marker's place on screen: IsOnAttackZone tells whether a touch lands
// on it. A touch that ends within TAP_DISTANCE_LIMIT pixels of its start and TAP_TIME_LIMIT
// seconds is a tap (IsTap).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class OnScreenStick : public Component, public PointerHandler {
  public:
    static constexpr float TAP_DISTANCE_LIMIT = 50.0f;
    static constexpr float TAP_TIME_LIMIT = 0.4f;

    float attackRadius = 100.0f;
    bool attackMarkerShown = true;
    Vector2 attackMarkerPosition;  // screen pixels

    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    bool fixedOrigin = true;
    float radius = 100.0f;

    // The most recently enabled stick of the current engine, or nullptr.
    static OnScreenStick* current();

    // attackMarkerShown and screenPoint closer than attackRadius to the marker.
    bool IsOnAttackZone(Vector2 screenPoint) const;
    static bool IsTap(Vector2 pressPosition, Vector2 releasePosition, float heldSeconds);

    bool pressed() const { return pressed_; }
    // Where the current (or last) press is measured from, screen pixels.
    Vector2 origin() const { return origin_; }
    // The axes as last written (zero when released).
    Vector2 value() const { return value_; }

    unsigned HandledPointerEvents() const override;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    // Sets the axes from a pointer position.
    void Write(Vector2 pointer);
    void Release();

    bool pressed_ = false;
    int pointerId_ = 0;
    Vector2 origin_;
    Vector2 value_;
};

}  // namespace engine
