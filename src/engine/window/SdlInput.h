#pragma once
// SdlInput: SDL's events as the engine's input, read in the frame's input phase.
//   - The mouse stands for a finger (pointer 0); SDL's fingers where the device reports them
//     are pointers too, each the lowest id no other finger holds. Mouse events SDL makes up
//     from touches, and touches it makes up from the mouse, are dropped, so nothing counts
//     twice. Positions go to EventSystem::current() in screen pixels from the lower-left
//     corner (SDL's y runs down; window points are scaled to drawable pixels).
//   - Keys go to Input (Escape and a phone's back key read as KeyCode::Escape); typed text and
//     Backspace also go to the selected input field.
//   - A resize sets Screen's size (drawable pixels) and its orientation (portrait when taller
//     than wide); closing the window asks the engine to quit.
//   - Then the keyboard drives (KeyboardDriving), when enabled.

#include <SDL.h>

#include <map>

#include "engine/input/KeyboardDriving.h"

namespace engine {

class SdlInput {
  public:
    SdlInput(SDL_Window* window, bool keyboardDriving)
        : window_(window), keyboardDriving_(keyboardDriving) {}

    // Reads every waiting event; then runs the keyboard driving.
    void Pump();
    // Handles one event (tests feed made-up events through here).
    void Handle(const SDL_Event& event);

    bool closeRequested() const { return closeRequested_; }
    // Tells Screen the window's size now.
    void PublishSize();

  private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromFinger(float x, float y) const;
    int FingerPointer(SDL_FingerID finger, bool allocate);

    SDL_Window* window_;
    bool keyboardDriving_;
    KeyboardDriving driving_;
    std::map<SDL_FingerID, int> fingers_;
    bool closeRequested_ = false;
};

}  // namespace engine
