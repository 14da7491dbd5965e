#pragma once
// MenuFinger: the autopilot's finger on the menus. It presses a button where a person would,
// at the middle of its rectangle, through the event system: down in one frame, up in the next,
// so a button that something covers (a dialog, the loading overlay) is not pressed. It types
// into a text field by pressing the field and typing, as a keyboard would.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Vector2.h"

namespace engine {
class Button;
class GameObject;
class InputField;
}  // namespace engine

namespace zephurra::app {

class MenuFinger {
  public:
    static constexpr int kPointerId = 11;

    // The active, interactable button `path` below the active object whose name starts with
    // `root` (a view or a dialog), or nullptr.
    static engine::Button* FindButton(std::string_view root, std::string_view path);
    static engine::GameObject* FindShown(std::string_view root, std::string_view path = {});
    static std::optional<std::string> PlainText(std::string_view root, std::string_view path);

    // Presses the button (down now, up at the next Lift). False when the finger is down
    // already or the middle of the button does not reach it.
    bool Press(engine::Button& button);
    // Presses the field and types the text into it.
    bool Type(engine::InputField& field, std::string_view text);
    // Lifts a finger pressed in an earlier frame; call once at the start of every frame.
    void Lift();
    bool down() const { return down_.has_value(); }

  private:
    static bool Reaches(engine::GameObject& target, engine::Vector2 point);

    std::optional<engine::Vector2> down_;
};

}  // namespace zephurra::app
