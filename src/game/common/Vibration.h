#pragma once
// Vibration: the two haptic pulses of the player's tank (hit, destroyed), when the "vibe"
// setting is on. A pulse rumbles the game controller or haptic device the app opened
// (engine::Rumble::Open); without one it is logged ("Vibrate 100ms"). Every pulse is kept, so
// tests and tools can read what the player would feel.

#include <vector>

namespace zephurra {

class Vibration {
  public:
    static constexpr int kLongMs = 100;
    static constexpr int kShortMs = 50;

    static void Vibrate();
    static void VibrateShort();

    // Pulse lengths in milliseconds, in order.
    static const std::vector<int>& pulses();
    static void ResetForTests();
};

}  // namespace zephurra
