#pragma once
// EventSystem: turns pointer input into events on canvas elements. The input layer feeds it
// positions in screen pixels from the lower-left corner (EventSystem::current()).
//
// Hit testing: canvases from the top (SortedCanvases, last first), in each the graphics from the
// last drawn back; a graphic is hit when Graphic::IsRaycastHit says so and no CanvasGroup above
// it blocks raycasts. Inactive objects and disabled graphics are never hit.
//
// A press goes to the nearest Down handler above the hit (or, with none, the nearest Click
// handler); the release sends Up to that object and Click when the nearest Click handler under
// the release is that same object and no drag began. Once the pointer moves pixelDragThreshold
// from the press with a Drag handler above the press, dragging begins: the pressed object gets
// Up and loses its click. A press also moves the selection to the nearest Selectable above the
// hit (an input field loses focus when something else is pressed).
//
// An exception thrown by a handler is logged and goes no further.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandler.h"

#include <map>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Graphic;

class EventSystem : public Component {
  public:
    // The most recently enabled event system of the current engine, or nullptr.
    static EventSystem* current();

    float pixelDragThreshold = 10.0f;

    // Graphics hit at a screen point, topmost first.
    static std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
    // The topmost graphic hit, or nullptr.
    static Graphic* Raycast(Vector2 screenPoint);

    // Each returns whether the pointer is over an element that takes it.
    bool PointerDown(Vector2 position, int pointerId = 0);
    void PointerMove(Vector2 position, int pointerId = 0);
    bool PointerUp(Vector2 position, int pointerId = 0);
    bool Scroll(Vector2 position, Vector2 wheelDelta);
    // A press and release at one point.
    bool Click(Vector2 position, int pointerId = 0);

    // Whether the pointer's last position is over an element (game input ignores such touches).
    bool IsPointerOverGameObject(int pointerId = 0) const;
    bool IsPressed(int pointerId = 0) const;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old selection and selects the new one (either may be nullptr).
    void SetSelectedGameObject(GameObject* object);
    // Keyboard text for the selected input field; false when none takes it.
    bool TypeText(std::string_view text);
    bool Backspace();

    // The nearest object from `start` upwards with an active, enabled handler of `type`.
    static GameObject* FindHandler(GameObject* start, PointerEvent::Type type);
    // Sends the event to every active, enabled handler of `type` on `target`; false when none.
    static bool Execute(GameObject* target, PointerEvent::Type type, PointerEventData& data);

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct PointerState {
        Vector2 position;
        Vector2 pressPosition;
        bool pressed = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Ref<GameObject> press;
        Ref<GameObject> drag;
    };

    PointerEventData MakeData(const PointerState& state, int pointerId, Vector2 position) const;

    std::map<int, PointerState> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace engine
