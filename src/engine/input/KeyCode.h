#pragma once
// KeyCode: the keys the game and its desktop extras ask about. The window layer maps the
// device's keys onto these (a phone's back key reads as Escape).

namespace engine {

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    W,
    A,
    S,
    D,
    F12,
};

}  // namespace engine
