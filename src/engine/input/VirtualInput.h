#pragma once
// VirtualInput: named axes and buttons that on-screen controls (and, later, real devices)
// write and game code reads. A press or release counts for readers in the frame after the one
// it was written in: GetButtonDown is true while Time::frameCount() is one past the press
// frame, GetButtonUp one past the release frame, so whatever reads in Update sees each change
// exactly once, whichever order the components run in.
//
// The state belongs to the current engine, so each test starts clean; with no engine the
// setters do nothing and the getters read 0 / false.

#include <string>

namespace engine {

class VirtualInput {
  public:
    static void SetAxis(const std::string& name, float value);
    // What was last set; 0 for an axis never set.
    static float GetAxis(const std::string& name);

    static void SetButtonDown(const std::string& name);
    static void SetButtonUp(const std::string& name);
    // Held: pressed and not released since.
    static bool GetButton(const std::string& name);
    // Pressed in the previous frame.
    static bool GetButtonDown(const std::string& name);
    // Released in the previous frame.
    static bool GetButtonUp(const std::string& name);

    // Forgets every axis and button.
    static void Reset();
};

}  // namespace engine
