/*
 * Translates key state into VirtualInput writes, so readers of the virtual controls need no
 * keyboard code. Apply forwards Space first, then decides whether the stick or the keys own the
 * axes; wroteThrow_ remembers between calls whether the keys still owe a zero.
 */
#include "engine/input/KeyboardDriving.h"

#include <string>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/VirtualInput.h"

namespace engine {

namespace {

float KeyAxis(KeyCode positive, KeyCode positiveAlt, KeyCode negative, KeyCode negativeAlt) {
    const bool up = Input::GetKey(positive) || Input::GetKey(positiveAlt);
    const bool down = Input::GetKey(negative) || Input::GetKey(negativeAlt);
    return (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
}

}  // namespace

Vector2 KeyboardDriving::KeyThrow() {
    const Vector2 keys{KeyAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow),
                       KeyAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow)};
    // W with D gives (1, 1), squared length 2, which becomes about (0.71, 0.71).
    return keys.sqrMagnitude() > 1.0f ? keys.normalized() : keys;
}

void KeyboardDriving::Apply() {
    InputState* state = InputState::Current();
    if (state == nullptr)
        return;

    // Key changes are stamped with this frame; turning them into the button here keeps the
    // button's press in the same frame as the key's.
    const auto space = state->keys.find(KeyCode::Space);
    if (space != state->keys.end()) {
        // Down goes before up: a tap begun and ended in one frame has both stamps, and SetButtonUp
        // ignores a button that is not held.
        if (space->second.downFrame == Time::frameCount())
            VirtualInput::SetButtonDown(kFireButton);
        if (space->second.upFrame == Time::frameCount())
            VirtualInput::SetButtonUp(kFireButton);
    }

    const OnScreenStick* stick = OnScreenStick::current();
    if (stick != nullptr && stick->pressed()) {
        // The stick owns the axes now, so the zero owed by the keys is dropped.
        wroteThrow_ = false;
        return;
    }
    const std::string horizontal = stick != nullptr ? stick->horizontalAxis : "Horizontal";
    const std::string vertical = stick != nullptr ? stick->verticalAxis : "Vertical";
    const Vector2 keys = KeyThrow();
    // The flag lets one zero through after the keys are let go; the next call writes nothing.
    if (keys != Vector2::zero || wroteThrow_) {
        VirtualInput::SetAxis(horizontal, keys.x);
        VirtualInput::SetAxis(vertical, keys.y);
    }
    wroteThrow_ = keys != Vector2::zero;
}

}  // namespace engine
