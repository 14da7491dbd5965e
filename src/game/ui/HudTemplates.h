#pragma once
// The trees of the battle screen, built in code: "view/GameView" (the battle view with its
// emoticon panel) and "UserUI" (the tank label). The artwork is plain rectangles until the art
// arrives; what binds is the child names the components look up.

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace zephurra {

// Registers both templates with the current engine's resources (call once per engine).
void RegisterHudTemplates();

// The emoticon and chat panel "EmotionUI" under parent (the lobby uses it too).
engine::GameObject* BuildEmoticonPanel(engine::Transform* parent);

}  // namespace zephurra
