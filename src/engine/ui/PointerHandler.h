#pragma once
// PointerHandler: a component that takes pointer events. HandledPointerEvents() says which; the
// EventSystem sends each kind to the nearest object, from the one under the pointer up through
// its parents, that has an active, enabled component handling it, and there to every such
// component. So a press on a button's label reaches the button.

#include "engine/ui/PointerEventData.h"

namespace engine {

struct PointerEvent {
    enum Type : unsigned {
        Down = 1u << 0,
        Up = 1u << 1,
        // Down and up on the same object, with no drag between.
        Click = 1u << 2,
        // At the press, to the object that would be dragged (a scroll view stops gliding).
        InitializePotentialDrag = 1u << 3,
        BeginDrag = 1u << 4,
        Drag = 1u << 5,
        EndDrag = 1u << 6,
        Scroll = 1u << 7,
    };
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;

    // A mask of PointerEvent::Type values.
    virtual unsigned HandledPointerEvents() const = 0;

    virtual void OnPointerDown(PointerEventData& data) { (void)data; }
    virtual void OnPointerUp(PointerEventData& data) { (void)data; }
    virtual void OnPointerClick(PointerEventData& data) { (void)data; }
    virtual void OnInitializePotentialDrag(PointerEventData& data) { (void)data; }
    virtual void OnBeginDrag(PointerEventData& data) { (void)data; }
    virtual void OnDrag(PointerEventData& data) { (void)data; }
    virtual void OnEndDrag(PointerEventData& data) { (void)data; }
    virtual void OnScroll(PointerEventData& data) { (void)data; }
};

}  // namespace engine
