#pragma once
// The progress headers the views place, built in code on the shared skin: the level header
// ("level_txt", "exp_txt", "meter/mask" with its fill) and the currency header ("can_text",
// "gold_text"), each pinned by its top-left corner to the top-left of its parent; and the
// flying currency icons "view/IconCA" and "view/IconGO".

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace zephurra {

// "level_header" under parent, with its LevelHeader.
engine::GameObject* BuildLevelHeader(engine::Transform* parent);
// "vc_header" under parent, with its VCHeader; the icons land on its two coins.
engine::GameObject* BuildVCHeader(engine::Transform* parent);

// Registers the flying icons with the current engine's resources.
void RegisterHeaderTemplates();

}  // namespace zephurra
