#pragma once
// Shorthands for building canvas trees in code (view templates, tests). Every object made here
// has a RectTransform; sizes are canvas units. Each returns nullptr when there is no engine.

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

#include <string>

namespace engine {

class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

class UiFactory {
  public:
    // A root object with a Canvas (and its RectTransform).
    static GameObject* CreateCanvas(std::string name, int sortingOrder = 0);
    // A plain element under parent, centred, of the given size.
    static GameObject* CreateElement(std::string name, Transform* parent,
                                     Vector2 size = {100.0f, 100.0f});
    // An element with an Image of that colour.
    static Image* CreateImage(std::string name, Transform* parent, Vector2 size,
                              Color color = Color::white);
    static Text* CreateText(std::string name, Transform* parent, std::string text,
                            int fontSize = 14, Vector2 size = {160.0f, 30.0f});
    // An Image with a Button, and a child "Text" filling it with the label.
    static Button* CreateButton(std::string name, Transform* parent, Vector2 size,
                                std::string label = {});
    // Sets a rectangle's anchors, pivot, anchored position and size in one go.
    static void Place(RectTransform& rect, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                      Vector2 anchoredPosition, Vector2 sizeDelta);
    // Stretches the rectangle over its parent (anchors 0..1, no offsets).
    static void Stretch(RectTransform& rect);
};

}  // namespace engine
