#pragma once
// ModeView: the choice between team match and food brawl, which starts public matchmaking.
//
// Tree ("view/ModeView"): "container" with "txt", "btn_team" ("Text", "TextD"), "btn_food"
// ("Text", "TextD") and "btn_back" ("Text").

#include "engine/core/Ref.h"
#include "game/ui/ViewBase.h"

namespace zephurra {

class ModeView : public ViewBase {
  public:
    // A connection was already started from this screen (until it is hidden).
    bool loading = false;

    static ModeView* instance() { return ViewInstance(_instance, VIEW::ModeView); }
    // The back key: acts as Back when the view is showing.
    static bool hide();
    bool CheckBack();

    void OnClickTeam();
    void OnClickFood();
    void OnClickBack();
    void OnScreenRotation() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void GoToLobby();
    void LocalizeText();

    static inline engine::Ref<ModeView> _instance;
};

}  // namespace zephurra
