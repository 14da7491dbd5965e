/*
 * Looks up children by path and acts on them. Everything goes through Child, which logs a missing
 * path and returns null; the other helpers then do nothing or pass the null on.
 */
#include "game/ui/ViewChildren.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace zephurra::view {

engine::GameObject* Child(engine::Transform* root, std::string_view path) {
    engine::Transform* found = root != nullptr ? root->Find(path) : nullptr;
    if (found == nullptr) {
        engine::Log::Errorf("{}: no {}", root != nullptr ? root->name() : "-", path);
        return nullptr;
    }
    return found->gameObject();
}

// Null has two causes here: the path is missing, which Child logs, or the child has no Text, which
// goes unlogged.
engine::Text* TextAt(engine::Transform* root, std::string_view path) {
    engine::GameObject* object = Child(root, path);
    return object != nullptr ? object->GetComponent<engine::Text>() : nullptr;
}

engine::Button* ButtonAt(engine::Transform* root, std::string_view path) {
    engine::GameObject* object = Child(root, path);
    return object != nullptr ? object->GetComponent<engine::Button>() : nullptr;
}

void SetText(engine::Transform* root, std::string_view path, const std::string& text) {
    if (engine::Text* label = TextAt(root, path))
        label->text = text;
}

void SetShown(engine::Transform* root, std::string_view path, bool shown) {
    if (engine::GameObject* object = Child(root, path))
        object->SetActive(shown);
}

// Writes the local position, not the anchored one, and resets z to 0.
void Place(engine::Transform* root, std::string_view path, engine::Vector2 position) {
    if (engine::GameObject* object = Child(root, path))
        object->transform()->SetLocalPosition({position.x, position.y, 0.0f});
}

// The handler is added to the button's click event, so screens should call this once per button
// rather than on every refresh.
void OnClick(engine::Transform* root, std::string_view path, std::function<void()> handler) {
    if (engine::Button* button = ButtonAt(root, path))
        button->onClick.Add(std::move(handler));
}

}  // namespace zephurra::view
