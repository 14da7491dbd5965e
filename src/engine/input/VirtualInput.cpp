/*
 * Stores named axes and buttons in the current engine's InputState and defines the lookup that the
 * other input code uses to reach it. An axis is just its last written value, while a button
 * combines a held flag with frame stamps that readers compare with the previous frame.
 */
#include "engine/input/VirtualInput.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {

// Reading must not create entries, hence find. The pointer leads into the map and Reset
// invalidates it, so use it at once.
const InputState::Button* FindButton(const std::string& name) {
    const InputState* state = InputState::Current();
    if (state == nullptr)
        return nullptr;
    const auto found = state->buttons.find(name);
    return found != state->buttons.end() ? &found->second : nullptr;
}

}  // namespace

// Extension returns a reference, so nullptr here means there is no engine.
InputState* InputState::Current() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? &engine->Extension<InputState>() : nullptr;
}

void VirtualInput::SetAxis(const std::string& name, float value) {
    // Writers share the axis by name, and the last write stands until another replaces it.
    if (InputState* state = InputState::Current())
        state->axes[name] = value;
}

float VirtualInput::GetAxis(const std::string& name) {
    const InputState* state = InputState::Current();
    if (state == nullptr)
        return 0.0f;
    const auto found = state->axes.find(name);
    return found != state->axes.end() ? found->second : 0.0f;
}

void VirtualInput::SetButtonDown(const std::string& name) {
    InputState* state = InputState::Current();
    if (state == nullptr)
        return;
    InputState::Button& button = state->buttons[name];
    // A press while held is the same press.
    if (button.held)
        return;
    button.held = true;
    // Stamped in frame 20, the press is seen by GetButtonDown in frame 21.
    button.downFrame = Time::frameCount();
}

void VirtualInput::SetButtonUp(const std::string& name) {
    InputState* state = InputState::Current();
    if (state == nullptr)
        return;
    const auto found = state->buttons.find(name);
    // Only a held button can be released.
    if (found == state->buttons.end() || !found->second.held)
        return;
    // downFrame stays as it was, so a press and release within one frame both show in the next,
    // although GetButton is already false.
    found->second.held = false;
    found->second.upFrame = Time::frameCount();
}

bool VirtualInput::GetButton(const std::string& name) {
    const InputState::Button* button = FindButton(name);
    return button != nullptr && button->held;
}

bool VirtualInput::GetButtonDown(const std::string& name) {
    const InputState::Button* button = FindButton(name);
    return button != nullptr && button->downFrame == Time::frameCount() - 1;
}

bool VirtualInput::GetButtonUp(const std::string& name) {
    const InputState::Button* button = FindButton(name);
    return button != nullptr && button->upFrame == Time::frameCount() - 1;
}

void VirtualInput::Reset() {
    if (InputState* state = InputState::Current()) {
        // Keys and sticks stay: a stick joins its list only in OnEnable, so clearing that would
        // lose sticks still enabled.
        state->axes.clear();
        state->buttons.clear();
    }
}

}  // namespace engine
