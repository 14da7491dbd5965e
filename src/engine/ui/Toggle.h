#pragma once
// Toggle: a switch that flips when clicked, raising onValueChanged with the new state. Its
// graphic (the check mark) is enabled exactly while it is on. In a ToggleGroup, turning one on
// turns the others off.

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public PointerHandler {
  public:
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    // A click: flips the toggle when interactable; returns whether it did anything.
    bool Press();

    unsigned HandledPointerEvents() const override {
        return PointerEvent::Down | PointerEvent::Up | PointerEvent::Click;
    }
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData&) override { Press(); }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void ShowGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
