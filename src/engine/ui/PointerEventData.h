#pragma once
// One pointer event as handlers receive it. Positions are screen pixels from the lower-left
// corner. The object pointers are good for the call (objects live until the end of the frame).

#include "engine/core/Vector2.h"

namespace engine {

class GameObject;

class PointerEventData {
  public:
    int pointerId = 0;
    Vector2 position;
    // Movement since this pointer's previous event.
    Vector2 delta;
    Vector2 pressPosition;
    // Wheel turn of a scroll event: positive y away from the user.
    Vector2 scrollDelta;
    bool dragging = false;
    // Still a click if released now (no drag has begun).
    bool eligibleForClick = false;
    // The element under the pointer (the object of the topmost graphic hit), or nullptr.
    GameObject* pointerCurrentRaycast = nullptr;
    // The object that took the press, and the one being dragged.
    GameObject* pointerPress = nullptr;
    GameObject* pointerDrag = nullptr;
};

}  // namespace engine
