#pragma once
// KeyboardDriving: the desktop player's extra controls, run once a frame after the keys of the
// frame were written. WASD or the arrows write the stick's two axes while the on-screen stick is
// not pressed (the stick wins while a finger holds it; letting go of the keys writes 0 once, so
// other writers are not overridden); a diagonal is as long as a straight throw. Space presses
// and releases the virtual button "Fire" in the frame its key changes.

#include "engine/core/Vector2.h"

namespace engine {

class KeyboardDriving {
  public:
    static constexpr const char* kFireButton = "Fire";

    void Apply();

    // The throw the keys ask for now (zero when none or opposite keys cancel).
    static Vector2 KeyThrow();

  private:
    bool wroteThrow_ = false;
};

}  // namespace engine
