#pragma once
// Input: the keyboard as the game reads it (the back key is KeyCode::Escape). The window layer
// writes presses and releases as the device reports them; like VirtualInput, a change counts
// for readers in the frame after the one it was written in, so every reader in Update sees a
// press exactly once. A press and release written in one frame still reads as one press and
// one release. The state belongs to the current engine; with no engine writes do nothing and
// reads are false.

#include "engine/input/KeyCode.h"

namespace engine {

class Input {
  public:
    // Held: pressed and not released since.
    static bool GetKey(KeyCode key);
    // Pressed in the previous frame.
    static bool GetKeyDown(KeyCode key);
    // Released in the previous frame.
    static bool GetKeyUp(KeyCode key);
    // Any key held.
    static bool anyKey();

    // For the window layer (and tests). A press of a held key, or a release of one not held,
    // changes nothing.
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    // Releases every held key (the window lost the keyboard).
    static void ReleaseAllKeys();
};

}  // namespace engine
