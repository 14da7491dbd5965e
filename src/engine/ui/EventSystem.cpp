/*
 * Turns presses, moves, releases and wheel input into handler calls on the objects under the
 * pointer. A raycast picks the topmost graphic, a walk up its parents finds the object that
 * handles the event, and Execute calls the handlers there. PointerDown stores the press and drag
 * targets in a state kept per pointer id; PointerMove and PointerUp act on those stored targets
 * rather than on whatever now lies under the pointer, and PointerUp resets the state. The
 * selection is shared by all pointers and decides which input field receives keyboard text.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRegistry.h"

#include <exception>

namespace engine {
namespace {

// Both references are views of one object: the component tells whether it is active, the handler
// which event bits it takes.
bool Handles(const Component& component, const PointerHandler& handler, PointerEvent::Type type) {
    return component.isActiveAndEnabled() && (handler.HandledPointerEvents() & type) != 0;
}

void Send(PointerHandler& handler, PointerEvent::Type type, PointerEventData& data) {
    switch (type) {
        case PointerEvent::Down:
            handler.OnPointerDown(data);
            break;
        case PointerEvent::Up:
            handler.OnPointerUp(data);
            break;
        case PointerEvent::Click:
            handler.OnPointerClick(data);
            break;
        case PointerEvent::InitializePotentialDrag:
            handler.OnInitializePotentialDrag(data);
            break;
        case PointerEvent::BeginDrag:
            handler.OnBeginDrag(data);
            break;
        case PointerEvent::Drag:
            handler.OnDrag(data);
            break;
        case PointerEvent::EndDrag:
            handler.OnEndDrag(data);
            break;
        case PointerEvent::Scroll:
            handler.OnScroll(data);
            break;
    }
}

GameObject* ObjectOf(Graphic* graphic) {
    return graphic ? graphic->gameObject() : nullptr;
}

GameObject* NearestSelectable(GameObject* start) {
    for (Transform* t = start ? start->transform() : nullptr; t != nullptr; t = t->parent()) {
        for (const Selectable* selectable : t->gameObject()->GetComponents<Selectable>()) {
            if (selectable->isActiveAndEnabled())
                return t->gameObject();
        }
    }
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    const UiRegistry* registry = UiRegistry::Current();
    if (registry == nullptr || registry->eventSystems().empty())
        return nullptr;
    return registry->eventSystems().back();
}

void EventSystem::OnEnable() {
    if (auto* registry = UiRegistry::Current())
        registry->Add(this);
}

void EventSystem::OnDisable() {
    if (auto* registry = UiRegistry::Current())
        registry->Remove(this);
    // Drops presses in progress, so a release that arrives later finds no pressed state and sends
    // no Up, Click or EndDrag.
    pointers_.clear();
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) {
    Canvas::ForceUpdateCanvases();
    std::vector<Graphic*> hits;
    const auto canvases = Canvas::SortedCanvases();
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        const auto graphics = (*canvas)->GraphicsInDrawOrder();
        // Both loops run backwards because the last drawn lies on top. A graphic that fails the
        // test is skipped without ending the search, so the ones beneath it can still be hit.
        for (auto graphic = graphics.rbegin(); graphic != graphics.rend(); ++graphic) {
            if ((*graphic)->IsRaycastHit(screenPoint) &&
                CanvasGroup::AllowsRaycasts(*(*graphic)->gameObject()))
                hits.push_back(*graphic);
        }
    }
    return hits;
}

Graphic* EventSystem::Raycast(Vector2 screenPoint) {
    const auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front();
}

// An object whose handlers are all disabled, or take other events, is passed over and the walk
// goes on to its parent. The cast is needed because PointerHandler is not itself a Component and
// cannot tell whether it is enabled.
GameObject* EventSystem::FindHandler(GameObject* start, PointerEvent::Type type) {
    for (Transform* t = start ? start->transform() : nullptr; t != nullptr; t = t->parent()) {
        GameObject* object = t->gameObject();
        for (const PointerHandler* handler : object->GetComponents<PointerHandler>()) {
            const auto* component = dynamic_cast<const Component*>(handler);
            if (component && Handles(*component, *handler, type))
                return object;
        }
    }
    return nullptr;
}

bool EventSystem::Execute(GameObject* target, PointerEvent::Type type, PointerEventData& data) {
    if (target == nullptr)
        return false;
    bool sent = false;
    for (PointerHandler* handler : target->GetComponents<PointerHandler>()) {
        const auto* component = dynamic_cast<const Component*>(handler);
        if (!component || !Handles(*component, *handler, type))
            continue;
        // Set before the call, so a handler that throws still counts as having received the event.
        // The try sits inside the loop so that the object's remaining handlers still run.
        sent = true;
        try {
            Send(*handler, type, data);
        } catch (const std::exception& error) {
            Log::Errorf("pointer handler on {} failed: {}", target->name, error.what());
        } catch (...) {
            Log::Errorf("pointer handler on {} failed", target->name);
        }
    }
    return sent;
}

PointerEventData EventSystem::MakeData(const PointerState& state, int pointerId,
                                       Vector2 position) const {
    PointerEventData data;
    data.pointerId = pointerId;
    data.position = position;
    // Measured from the stored position, so callers must build the data before they overwrite
    // state.position with the new point.
    data.delta = position - state.position;
    data.pressPosition = state.pressPosition;
    data.dragging = state.dragging;
    data.eligibleForClick = state.eligibleForClick;
    data.pointerPress = state.press.get();
    data.pointerDrag = state.drag.get();
    return data;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* previous = selected_.get();
    if (previous == object)
        return;
    // Stored before the callbacks run, so an OnDeselect or OnSelect that asks for the current
    // selection already sees the new one.
    selected_ = object;
    if (previous != nullptr) {
        for (Selectable* selectable : previous->GetComponents<Selectable>())
            selectable->OnDeselect();
    }
    if (object != nullptr) {
        for (Selectable* selectable : object->GetComponents<Selectable>())
            selectable->OnSelect();
    }
}

bool EventSystem::PointerDown(Vector2 position, int pointerId) {
    PointerState& state = pointers_[pointerId];
    // A second press without a release first finishes the old one at its last known position, so
    // the earlier target still gets its Up and any EndDrag.
    if (state.pressed)
        PointerUp(state.position, pointerId);
    GameObject* hit = ObjectOf(Raycast(position));
    state = PointerState{};
    state.position = position;
    state.pressPosition = position;
    state.pressed = true;
    state.eligibleForClick = true;

    // Runs before the Down event, so the old selection is told first. A press on empty space has
    // no selectable and clears the selection.
    SetSelectedGameObject(NearestSelectable(hit));

    PointerEventData data = MakeData(state, pointerId, position);
    data.pointerCurrentRaycast = hit;
    GameObject* press = FindHandler(hit, PointerEvent::Down);
    if (press != nullptr) {
        data.pointerPress = press;
        Execute(press, PointerEvent::Down, data);
    } else {
        // Nothing is sent to a Click handler at this point; it is remembered so that the release
        // can be matched against it.
        press = FindHandler(hit, PointerEvent::Click);
    }
    state.press = press;
    // Looked up separately from the press target, so the two may differ: on a button inside a
    // scroll view, the button can take the press and the view the drag.
    if (GameObject* drag = FindHandler(hit, PointerEvent::Drag)) {
        state.drag = drag;
        data.pointerDrag = drag;
        Execute(drag, PointerEvent::InitializePotentialDrag, data);
    }
    return hit != nullptr;
}

void EventSystem::PointerMove(Vector2 position, int pointerId) {
    PointerState& state = pointers_[pointerId];
    if (!state.pressed) {
        state.position = position;
        return;
    }
    PointerEventData data = MakeData(state, pointerId, position);
    GameObject* drag = state.drag.get();
    // The distance runs from the press point, so slow small moves add up. Squares are compared to
    // avoid a root: with threshold 10, a move of (6, 8) gives 36 + 64 = 100 and just starts a
    // drag.
    if (drag != nullptr && !state.dragging &&
        (position - state.pressPosition).sqrMagnitude() >=
            pixelDragThreshold * pixelDragThreshold) {
        state.dragging = true;
        data.dragging = true;
        Execute(drag, PointerEvent::BeginDrag, data);
        // A separate press target is released now and forgotten, so PointerUp does not send it a
        // second Up. When one object is both, it stays pressed until the real release.
        if (GameObject* press = state.press.get(); press != nullptr && press != drag) {
            Execute(press, PointerEvent::Up, data);
            state.press.reset();
        }
        state.eligibleForClick = false;
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
    }
    // The move that starts a drag also sends its first Drag, right after BeginDrag, so that
    // movement is not lost.
    if (state.dragging && drag != nullptr)
        Execute(drag, PointerEvent::Drag, data);
    state.position = position;
}

bool EventSystem::PointerUp(Vector2 position, int pointerId) {
    PointerState& state = pointers_[pointerId];
    if (!state.pressed) {
        state.position = position;
        return Raycast(position) != nullptr;
    }
    // Passing through PointerMove lets a jump straight to the release point still count as a drag.
    // With a Drag handler, a press at (0, 0) released at (50, 0) sends BeginDrag and Drag here,
    // then EndDrag below, and no Click.
    if (position != state.position)
        PointerMove(position, pointerId);
    GameObject* hit = ObjectOf(Raycast(position));
    PointerEventData data = MakeData(state, pointerId, position);
    data.pointerCurrentRaycast = hit;
    GameObject* press = state.press.get();
    if (press != nullptr) {
        Execute(press, PointerEvent::Up, data);
        // The handler is searched for again from the release point, so letting go over another
        // child of the pressed object still clicks, while letting go elsewhere does not.
        if (state.eligibleForClick && FindHandler(hit, PointerEvent::Click) == press)
            Execute(press, PointerEvent::Click, data);
    }
    if (state.dragging) {
        if (GameObject* drag = state.drag.get())
            Execute(drag, PointerEvent::EndDrag, data);
    }
    state = PointerState{};
    // The position outlives the press, because IsPointerOverGameObject tests it afterwards.
    state.position = position;
    return hit != nullptr;
}

bool EventSystem::Click(Vector2 position, int pointerId) {
    const bool over = PointerDown(position, pointerId);
    PointerUp(position, pointerId);
    // Reports what the press hit; the release may find something else if a handler changed the
    // scene.
    return over;
}

bool EventSystem::Scroll(Vector2 position, Vector2 wheelDelta) {
    GameObject* hit = ObjectOf(Raycast(position));
    PointerEventData data;
    data.position = position;
    data.scrollDelta = wheelDelta;
    data.pointerCurrentRaycast = hit;
    // With no Scroll handler the target is nullptr and Execute does nothing. The result below
    // still reports whether a graphic was hit.
    Execute(FindHandler(hit, PointerEvent::Scroll), PointerEvent::Scroll, data);
    return hit != nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // Uses find rather than indexing, which would add a state; an id that has not been seen counts
    // as not over anything.
    const auto it = pointers_.find(pointerId);
    return it != pointers_.end() && Raycast(it->second.position) != nullptr;
}

bool EventSystem::IsPressed(int pointerId) const {
    const auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pressed;
}

bool EventSystem::TypeText(std::string_view text) {
    GameObject* object = selected_.get();
    InputField* field = object ? object->GetComponent<InputField>() : nullptr;
    return field != nullptr && field->AppendText(text);
}

bool EventSystem::Backspace() {
    GameObject* object = selected_.get();
    InputField* field = object ? object->GetComponent<InputField>() : nullptr;
    return field != nullptr && field->Backspace();
}

}  // namespace engine
