#pragma once
// EmoticonUI: the emoticon and chat panel of the lobby and battle screens. The open button
// shows the window of emoticon buttons; an emoticon or a typed chat line goes out through the
// local player's tank.
//
// Tree: "openBtn", "chatBtn" ("Text"), "window" with "closeBtn" and one button per emoticon,
// named "btn" + its number ("btn0" ... "btn4": the number starts at the fourth character).

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace zephurra {

class EmoticonUI : public engine::Component {
  public:
    // The device keyboard as the panel sees it: it opens empty and reports done once the
    // player confirms the text; closing it ends it unconfirmed.
    struct Keyboard {
        std::string text;
        bool done = false;
        bool active = true;
    };

    engine::GameObject* window = nullptr;
    engine::GameObject* openBtn = nullptr;
    // The keyboard opened for a chat line, until it is done or the panel is disabled.
    std::shared_ptr<Keyboard> keyboard;

    void OnClickOpen();
    void OnClickClose();
    void OnClickEmoticon(const engine::GameObject& button);
    void OnClickChat();

    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Close();
};

}  // namespace zephurra
