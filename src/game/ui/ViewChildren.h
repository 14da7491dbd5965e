#pragma once
// Small lookups the screens share: a child by path (logged when missing), its text, its
// button, its place.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Vector2.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace zephurra::view {

engine::GameObject* Child(engine::Transform* root, std::string_view path);
engine::Text* TextAt(engine::Transform* root, std::string_view path);
engine::Button* ButtonAt(engine::Transform* root, std::string_view path);
// Nothing happens for a missing child.
void SetText(engine::Transform* root, std::string_view path, const std::string& text);
void SetShown(engine::Transform* root, std::string_view path, bool shown);
// The child's local position becomes (x, y, 0).
void Place(engine::Transform* root, std::string_view path, engine::Vector2 position);
void OnClick(engine::Transform* root, std::string_view path, std::function<void()> handler);

}  // namespace zephurra::view
