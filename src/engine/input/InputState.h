#pragma once
// InputState: the current engine's virtual axes and buttons, its keys and its enabled on-screen
// sticks (an engine extension behind VirtualInput, Input and OnScreenStick).

#include <map>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

namespace engine {

class OnScreenStick;

struct InputState {
    struct Button {
        bool held = false;
        int downFrame = -1;
        int upFrame = -1;
    };

    // nullptr when no engine exists.
    static InputState* Current();

    std::map<std::string, float> axes;
    std::map<std::string, Button> buttons;
    std::map<KeyCode, Button> keys;
    std::vector<OnScreenStick*> sticks;  // in the order they were enabled
};

}  // namespace engine
