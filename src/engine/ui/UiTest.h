#pragma once
// Helpers for screen tests: reach canvas elements by path from a root object (as
// Transform::Find walks it, "container/bg/ok"; an empty path is the root itself) and act on
// them as a player would.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class UiTest {
  public:
    // The object at path, or nullptr.
    static GameObject* Find(const GameObject* root, std::string_view path);
    template <typename T>
    static T* Find(const GameObject* root, std::string_view path) {
        GameObject* object = Find(root, path);
        return object ? object->GetComponent<T>() : nullptr;
    }

    // Clicks the Button at path; false when it is missing, inactive, disabled or not
    // interactable (itself or through a CanvasGroup).
    static bool PressButton(const GameObject* root, std::string_view path);
    // The text of the Text at path (tags kept), or nothing when there is none.
    static std::optional<std::string> GetText(const GameObject* root, std::string_view path);
    // The same with tags removed, as it reads on screen.
    static std::optional<std::string> GetPlainText(const GameObject* root, std::string_view path);
    // Sets an InputField's text as typing would (with onValueChanged, then onEndEdit); false
    // when it is missing, inactive, read-only or not interactable.
    static bool EnterText(const GameObject* root, std::string_view path, std::string_view text);
    // A press and release at a screen point through EventSystem::current(); false without one
    // or when nothing takes the pointer there.
    static bool ClickAt(Vector2 screenPoint);
    // Whether the object at path is active in the hierarchy.
    static bool IsShown(const GameObject* root, std::string_view path);
};

}  // namespace engine
