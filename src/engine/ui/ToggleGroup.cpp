/*
 * Keeps toggles in the order they registered and switches them through Toggle::Set, which asks
 * back here whether any is on. Members filters out references that have gone null, and the loops
 * over the group run on its result.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine {

std::vector<Toggle*> ToggleGroup::Members() const {
    std::vector<Toggle*> members;
    for (const auto& toggle : toggles_) {
        if (Toggle* t = toggle.get())
            members.push_back(t);
    }
    return members;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    const auto members = Members();
    if (toggle != nullptr && std::find(members.begin(), members.end(), toggle) == members.end())
        toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Also sweeps out references that have gone null.
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Members returns a copy, so a handler that joins or leaves the group does not disturb this
    // loop.
    for (Toggle* other : Members()) {
        if (other != toggle)
            other->Set(false, sendCallback);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return GetFirstActiveToggle() != nullptr;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* toggle : Members()) {
        if (toggle->isOn())
            on.push_back(toggle);
    }
    return on;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* toggle : Members()) {
        if (toggle->isOn())
            return toggle;
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool oldAllow = allowSwitchOff;
    // Without this, Set would switch the last lit toggle back on; the old rule is restored after
    // the loop.
    allowSwitchOff = true;
    for (Toggle* toggle : Members())
        toggle->Set(false, sendCallback);
    allowSwitchOff = oldAllow;
}

}  // namespace engine
