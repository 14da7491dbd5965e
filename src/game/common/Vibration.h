#pragma once
// Vibration: the two haptic pulses of the player's tank (hit, destroyed), when the "vibe"
// setting is on. The device's vibrator comes with the platform layer; until then each pulse is
// logged ("Vibrate 100ms") and kept, so tests and tools can read what the player would feel.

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
