/*
 * Holds a switch's state and keeps it in step with its group. Changes of state go through Set,
 * which stores the value, lets an active group correct it or switch the others off, updates the
 * mark and then raises the event.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

#include <exception>

namespace engine {

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get())
        old->UnregisterToggle(this);
    group_ = group;
    if (group != nullptr && isActiveAndEnabled()) {
        // Registered before notifying: the others' Set asks AnyTogglesOn, which must find this
        // toggle, or they may switch themselves back on.
        group->RegisterToggle(this);
        // Joining with the switch on turns the others off.
        if (isOn_)
            group->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    if (ToggleGroup* group = group_.get())
        group->RegisterToggle(this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* group = group_.get())
        group->UnregisterToggle(this);
}

void Toggle::Set(bool value, bool sendCallback) {
    const bool previous = isOn_;
    isOn_ = value;
    ToggleGroup* group = group_.get();
    if (group != nullptr && group->isActiveAndEnabled() && isActiveAndEnabled()) {
        // Turning off the only lit toggle without allowSwitchOff puts isOn_ back to true, so it
        // equals previous and this toggle raises no event.
        if (isOn_ || (!group->AnyTogglesOn() && !group->allowSwitchOff)) {
            isOn_ = true;
            group->NotifyToggleOn(this, sendCallback);
        }
    }
    ShowGraphic();
    if (previous == isOn_ || !sendCallback)
        return;
    try {
        onValueChanged(isOn_);
    } catch (const std::exception& error) {
        Log::Errorf("toggle handler of {} failed: {}", name(), error.what());
    } catch (...) {
        Log::Errorf("toggle handler of {} failed", name());
    }
}

void Toggle::ShowGraphic() {
    if (Graphic* mark = graphic.get())
        mark->SetEnabled(isOn_);
}

bool Toggle::Press() {
    if (!IsInteractable())
        return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnPointerDown(PointerEventData&) {
    if (IsInteractable())
        SetPressed(true);
}

void Toggle::OnPointerUp(PointerEventData&) {
    // Not gated on IsInteractable, so a toggle disabled in the middle of a press still drops its
    // pressed state.
    SetPressed(false);
}

}  // namespace engine
