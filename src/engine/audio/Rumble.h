#pragma once
// Rumble: short haptic pulses on a game controller or haptic device, the desktop's stand-in
// for a phone's vibrator. Closed in headless runs and tests; the app opens it with the window.

namespace engine {

class Rumble {
  public:
    // Looks for a device once; false when there is none (pulses then go nowhere).
    static bool Open();
    static void Close();
    // A pulse of `milliseconds` at full strength; false when no device took it.
    static bool Pulse(int milliseconds);
};

}  // namespace engine
