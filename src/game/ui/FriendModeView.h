#pragma once
// FriendModeView: creates a friend room named by a password (choosing its mode) or enters one.
//
// Tree ("view/FriendModeView"): "container" with "header" ("Text", "left", "right"), "txt",
// "btn_new" ("Text"), "btn_enter" ("Text") and "btn_back" ("Text").

#include <string>

#include "engine/core/Ref.h"
#include "game/ui/ViewBase.h"

namespace zephurra {

class FriendModeView : public ViewBase {
  public:
    static constexpr std::size_t kMinPassword = 3;
    static constexpr std::size_t kMaxPassword = 12;

    static FriendModeView* instance() { return ViewInstance(_instance, VIEW::FriendModeView); }
    static bool hide();
    bool CheckBack();

    void OnClickNew();
    void OnClickEnter();
    void OnClickBack();
    void OnScreenRotation() override;

    // The answers of the two password dialogs (button index, typed text).
    void OnNewAnswer(int index, const std::string& password);
    void OnEnterAnswer(int index, const std::string& password);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void LocalizeText();
    // False (with the length message shown) unless 3 to 12 characters.
    static bool CheckPassword(const std::string& password);

    static inline engine::Ref<FriendModeView> _instance;
};

}  // namespace zephurra
