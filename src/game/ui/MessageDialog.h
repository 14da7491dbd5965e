#pragma once
// MessageDialog: a modal message with a yes button and, unless yesOnly, a no button. The view
// manager makes it from "view/MessageDialog"; a button answers the callback and destroys it.
// The back key reaches the most recent one while it is clickable.
//
// Tree: the root's full-screen Image, "container" ("bg/message", "btn_yes/Text",
// "btn_no/Text").

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace zephurra {

class MessageDialog : public engine::Component {
  public:
    static constexpr float kWidth = 600.0f;
    static constexpr float kMinMessageHeight = 80.0f;
    static constexpr float kMaxMessageHeight = 342.0f;
    // Buttons and borders around the message.
    static constexpr float kFrameHeight = 258.0f;

    std::function<void(bool)> _callback;
    bool yesOnly = false;
    bool clickable = false;

    // The dialog currently open (the most recent), or nullptr.
    static MessageDialog* instance() { return _instance.get(); }

    // alignment: one of the nine text anchors, row by row from upper-left.
    void Init(const std::string& message, std::function<void(bool)> callback,
              const std::string& yesText, const std::string& noText, bool yesOnly,
              bool transparentBG, int alignment);
    // The back key: answers the current dialog when it is clickable.
    static bool hide();
    // Acts as yes (yesOnly) or no, once.
    bool CheckClick();
    void OnClickYes();
    void OnClickNo();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    bool answered_ = false;
    void Answer(bool yes);

    static inline engine::Ref<MessageDialog> _instance;
};

}  // namespace zephurra
