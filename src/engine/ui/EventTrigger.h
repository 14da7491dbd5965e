#pragma once
// EventTrigger: pointer-event callbacks added at run time to any element. It takes only the
// kinds of event it has entries for, so a trigger with just a Down entry on a list row leaves
// dragging to the scroll view above it.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerHandler.h"

#include <vector>

namespace engine {

class EventTrigger : public Component, public PointerHandler {
  public:
    struct Entry {
        PointerEvent::Type eventID;
        Event<PointerEventData&> callback;
    };

    std::vector<Entry> triggers;

    // Appends an entry and returns its callback's handler id.
    EventHandlerId AddListener(PointerEvent::Type type, std::function<void(PointerEventData&)> fn);
    // Removes every entry of that type.
    void RemoveAllListeners(PointerEvent::Type type);

    unsigned HandledPointerEvents() const override;
    void OnPointerDown(PointerEventData& data) override { Run(PointerEvent::Down, data); }
    void OnPointerUp(PointerEventData& data) override { Run(PointerEvent::Up, data); }
    void OnPointerClick(PointerEventData& data) override { Run(PointerEvent::Click, data); }
    void OnInitializePotentialDrag(PointerEventData& data) override {
        Run(PointerEvent::InitializePotentialDrag, data);
    }
    void OnBeginDrag(PointerEventData& data) override { Run(PointerEvent::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Run(PointerEvent::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Run(PointerEvent::EndDrag, data); }
    void OnScroll(PointerEventData& data) override { Run(PointerEvent::Scroll, data); }

  private:
    void Run(PointerEvent::Type type, PointerEventData& data);
};

}  // namespace engine
