#pragma once
// InputDialog: a modal text field with a message and a yes button and, unless yesOnly, a no
// button. Answers: 0 yes and 1 no with the field's text, 2 closed with "". The view manager
// makes it from "view/InputDialog"; answering destroys it.
//
// Headless runs have no one to type: a scripted answer queued in scriptedAnswers is given by
// the next dialog that opens, on its first frame.
//
// Tree: the root's full-screen Image, "container" ("InputField" with "Placeholder" and "Text",
// "message", "btn_yes/Text", "btn_no/Text", "btn_close").

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class InputField;
}

namespace zephurra {

class InputDialog : public engine::Component {
  public:
    enum Result { Yes = 0, No = 1, Closed = 2 };

    struct ScriptedAnswer {
        int result = Yes;
        std::string text;
    };
    static inline std::deque<ScriptedAnswer> scriptedAnswers;

    std::function<void(int, const std::string&)> _callback;
    engine::InputField* input = nullptr;
    bool yesOnly = false;
    bool clickable = false;

    static InputDialog* instance() { return _instance.get(); }

    void Init(const std::string& message, std::function<void(int, const std::string&)> callback,
              const std::string& yesText, const std::string& noText, bool yesOnly,
              bool transparentBG);
    // The back key: closes the current dialog (result 2) when it is clickable.
    static bool hide();
    bool CheckClick();
    void OnClickYes();
    void OnClickNo();
    void OnClickClose();

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    bool answered_ = false;
    void Answer(int result, const std::string& text);

    std::optional<ScriptedAnswer> scripted_;
    static inline engine::Ref<InputDialog> _instance;
};

}  // namespace zephurra
