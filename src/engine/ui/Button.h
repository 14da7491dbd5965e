#pragma once
// Button: raises onClick when clicked (pressed and released on it) while interactable.

#include "engine/core/Event.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public PointerHandler {
  public:
    Event<> onClick;

    // A click as the pointer gives it: raises onClick when the button is interactable (active,
    // enabled, and allowed by its CanvasGroups). Returns whether it did. An exception from a
    // handler is logged and stops there.
    bool Press();

    unsigned HandledPointerEvents() const override {
        return PointerEvent::Down | PointerEvent::Up | PointerEvent::Click;
    }
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace engine
