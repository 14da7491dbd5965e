/*
 * Records key changes as frame stamps in the current engine's InputState and answers queries by
 * comparing them with the frame count. Writers stamp the present frame and the down and up queries
 * look for the one before, so nothing has to be cleared between frames.
 */
#include "engine/input/Input.h"

#include "engine/core/Time.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {

// Gives nullptr both without an engine and for a key never pressed. It uses find, so asking about
// a key adds no entry.
const InputState::Button* FindKey(KeyCode key) {
    const InputState* state = InputState::Current();
    if (state == nullptr)
        return nullptr;
    const auto found = state->keys.find(key);
    return found != state->keys.end() ? &found->second : nullptr;
}

}  // namespace

bool Input::GetKey(KeyCode key) {
    const InputState::Button* button = FindKey(key);
    return button != nullptr && button->held;
}

bool Input::GetKeyDown(KeyCode key) {
    const InputState::Button* button = FindKey(key);
    // A press stamped in frame 7 reads true in frame 8 and false from frame 9 on.
    return button != nullptr && button->downFrame == Time::frameCount() - 1;
}

bool Input::GetKeyUp(KeyCode key) {
    const InputState::Button* button = FindKey(key);
    return button != nullptr && button->upFrame == Time::frameCount() - 1;
}

bool Input::anyKey() {
    const InputState* state = InputState::Current();
    if (state == nullptr)
        return false;
    for (const auto& [key, button] : state->keys) {
        if (button.held)
            return true;
    }
    return false;
}

void Input::PressKey(KeyCode key) {
    InputState* state = InputState::Current();
    if (state == nullptr)
        return;
    InputState::Button& button = state->keys[key];
    // Repeated presses from a held key must not move downFrame, or each would read as a new press.
    if (button.held)
        return;
    button.held = true;
    button.downFrame = Time::frameCount();
}

void Input::ReleaseKey(KeyCode key) {
    InputState* state = InputState::Current();
    if (state == nullptr)
        return;
    const auto found = state->keys.find(key);
    if (found == state->keys.end() || !found->second.held)
        return;
    found->second.held = false;
    found->second.upFrame = Time::frameCount();
}

void Input::ReleaseAllKeys() {
    InputState* state = InputState::Current();
    if (state == nullptr)
        return;
    for (auto& [key, button] : state->keys) {
        if (button.held) {
            button.held = false;
            button.upFrame = Time::frameCount();
        }
    }
}

}  // namespace engine
