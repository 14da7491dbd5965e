/*
 * Turns pointer events into the pressed state and clicks into onClick, with Press as the shared
 * path for pointer and code.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <exception>

namespace engine {

bool Button::Press() {
    if (!IsInteractable())
        return false;
    try {
        onClick();
    } catch (const std::exception& error) {
        Log::Errorf("click handler of {} failed: {}", name(), error.what());
    } catch (...) {
        Log::Errorf("click handler of {} failed", name());
    }
    return true;
}

void Button::OnPointerDown(PointerEventData&) {
    if (IsInteractable())
        SetPressed(true);
}

void Button::OnPointerUp(PointerEventData&) {
    // Releases without asking IsInteractable, so a button disabled while held does not stay
    // pressed.
    SetPressed(false);
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

}  // namespace engine
