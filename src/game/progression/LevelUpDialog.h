#pragma once
// LevelUpDialog: the pop-up that announces what a new level paid, opened by match settlement.
// It changes no balance itself; its owner's callback does that when the dialog closes.
//
// Tree ("view/LevelUpDialog"): a full-screen background on the root, "container" with "bg"
// (the "banner" with the caption "text2" over it, "icon" and "reward"; the result view lends
// it its level header meanwhile) and the button "btn_yes".

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

namespace zephurra {

class LevelUpDialog : public engine::Component {
  public:
    static constexpr const char* kTemplate = "view/LevelUpDialog";

    // Set on the template: index 0 the cans icon, 1 the gold icon.
    std::array<std::shared_ptr<const engine::Sprite>, 2> currenySprites;
    bool clickable = false;

    void Init(const std::string& reward, const std::string& currency,
              std::function<void()> callback);
    // The dialog's button: closes it.
    void OnClickYes();
    // When clickable: closes the dialog and answers true.
    bool CheckClick();
    // The back key: closes the open dialog.
    static bool hide();
    // The dialog currently open, or nullptr.
    static LevelUpDialog* current() { return _instance.get(); }

    // The tree of "view/LevelUpDialog".
    static engine::GameObject* BuildTemplate();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    // Runs the callback once. It runs as the dialog closes, before the tree goes, so whatever
    // the owner lent the dialog (the level header) can be taken back out of it.
    void Close();

    std::function<void()> _callback;
    static inline engine::Ref<LevelUpDialog> _instance;
};

}  // namespace zephurra
