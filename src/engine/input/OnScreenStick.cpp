/*
 * Turns the drag of a single pointer into two virtual axes. A press fixes the pointer and the
 * origin, Write publishes each new offset, and Release puts the axes back to rest. Enabling and
 * disabling maintain the engine's list of sticks, from whose end current() picks.
 */
#include "engine/input/OnScreenStick.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/input/InputState.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/RectTransform.h"

namespace engine {

OnScreenStick* OnScreenStick::current() {
    const InputState* state = InputState::Current();
    return state != nullptr && !state->sticks.empty() ? state->sticks.back() : nullptr;
}

bool OnScreenStick::IsOnAttackZone(Vector2 screenPoint) const {
    return attackMarkerShown && Vector2::Distance(screenPoint, attackMarkerPosition) < attackRadius;
}

bool OnScreenStick::IsTap(Vector2 pressPosition, Vector2 releasePosition, float heldSeconds) {
    return Vector2::Distance(pressPosition, releasePosition) < TAP_DISTANCE_LIMIT &&
           heldSeconds < TAP_TIME_LIMIT;
}

unsigned OnScreenStick::HandledPointerEvents() const {
    return PointerEvent::Down | PointerEvent::Drag | PointerEvent::Up;
}

void OnScreenStick::OnPointerDown(PointerEventData& data) {
    // A second finger must not take over the pointer id and origin of a running press.
    if (pressed_)
        return;
    pressed_ = true;
    pointerId_ = data.pointerId;
    if (!fixedOrigin) {
        origin_ = data.position;
    } else if (const RectTransform* rect = GetComponent<RectTransform>()) {
        origin_ = rect->worldRect().center();
    } else {
        origin_ = transform()->position().ToVector2();
    }
    // With a fixed origin, a press off the centre already gives a throw before any drag.
    Write(data.position);
}

void OnScreenStick::OnDrag(PointerEventData& data) {
    if (pressed_ && data.pointerId == pointerId_)
        Write(data.position);
}

void OnScreenStick::OnPointerUp(PointerEventData& data) {
    if (pressed_ && data.pointerId == pointerId_)
        Release();
}

void OnScreenStick::OnEnable() {
    if (InputState* state = InputState::Current())
        state->sticks.push_back(this);
}

void OnScreenStick::OnDisable() {
    if (InputState* state = InputState::Current())
        std::erase(state->sticks, this);
    // Without this, a stick disabled while pressed would leave its last throw on the axes.
    if (pressed_)
        Release();
}

void OnScreenStick::Write(Vector2 pointer) {
    const Vector2 offset = pointer - origin_;
    // With radius 100, an offset of (30, 40) gives (0.3, 0.4) and (300, 0) gives (1, 0). A radius
    // of 0 or less yields the bare direction, avoiding the division.
    value_ = radius > 0.0f ? Vector2::ClampMagnitude(offset, radius) / radius : offset.normalized();
    VirtualInput::SetAxis(horizontalAxis, value_.x);
    VirtualInput::SetAxis(verticalAxis, value_.y);
}

void OnScreenStick::Release() {
    pressed_ = false;
    value_ = Vector2::zero;
    // The zeros go to the names in force now, so change the axis names only between presses.
    VirtualInput::SetAxis(horizontalAxis, 0.0f);
    VirtualInput::SetAxis(verticalAxis, 0.0f);
}

}  // namespace engine
