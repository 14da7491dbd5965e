#pragma once
// ToggleGroup: at most one of its toggles is on (radio buttons). Without allowSwitchOff the one
// that is on cannot be turned off except by turning another on.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup : public Component {
  public:
    bool allowSwitchOff = false;

    // Toggles join while enabled (Toggle::SetGroup does this).
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);

  private:
    std::vector<Toggle*> Members() const;

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
