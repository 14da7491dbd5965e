#pragma once
// RankDialog: the pop-up that announces a rank up or down after a match, opened by the result
// view. Its callback runs once when it closes.
//
// Tree ("view/RankDialog"): a full-screen background on the root, "container" with "bg"
// ("uptext", "downtext", "effect") and the button "btn_yes".

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zephurra {

class RankDialog : public engine::Component {
  public:
    static constexpr const char* kTemplate = "view/RankDialog";

    bool clickable = false;

    // newStr: the new rank's tier name.
    void Init(bool isUp, const std::string& newStr, std::function<void()> callback);
    void OnClickYes();
    bool CheckClick();
    // The back key: closes the open dialog.
    static bool hide();
    static RankDialog* current() { return _instance.get(); }

    static engine::GameObject* BuildTemplate();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // Runs the callback once, as the dialog closes.
    void Close();

    std::function<void()> _callback;
    static inline engine::Ref<RankDialog> _instance;
};

}  // namespace zephurra
