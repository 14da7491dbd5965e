#pragma once
// LobbyView: the waiting room of a match. It lists the room's members, shows the server region
// and ping, a friend room's password and the chat log, and gives the master a Start button
// and a friend room's creator a Public button. The Back button appears only after the first
// seconds in a room.
//
// Tree ("view/LobbyView"): "container" with "statuText", "Image" ("RoomPlayersText",
// "Password"), "playersListContainer", "logPlate" (behind) and "logText", "EmotionUI" (the emoticon
// and chat panel), "btn_back" ("Text"), "btn_start" and "btn_public" (each "Text" and "TextD").
// Member rows come from the template "view/LobbyMemberRow" (a child "Text").

#include <deque>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "game/ui/ViewBase.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace zephurra {

class LobbyView : public ViewBase {
  public:
    static constexpr std::size_t kMaxLogLines = 10;
    static constexpr float kLogLineSeconds = 20.0f;
    static constexpr float kBackButtonDelay = 6.0f;
    // Room between the chat lines and the edge of their plate.
    static constexpr float kLogPlatePadding = 8.0f;
    static constexpr int kPasswordPrefixLength = 6;  // "FRIEND"
    static inline const std::string memberRowTemplate = "view/LobbyMemberRow";

    engine::Text* statuText = nullptr;
    engine::Text* RoomPlayersText = nullptr;
    engine::Transform* playersListContainer = nullptr;
    std::map<std::int64_t, engine::Ref<engine::GameObject>> playersDic;
    bool showPublicButton = true;
    bool isVisibleStart = true;
    bool isVisibleBack = true;
    float lastLogRemoveTime = 0.0f;
    std::deque<std::string> logList;
    engine::Text* logText = nullptr;

    static LobbyView* instance() { return ViewInstance(_instance, VIEW::LobbyView); }
    // The lobby when it exists, without creating it.
    static LobbyView* existing() { return _instance.get(); }

    void UpdateMemberList();
    void ClearPlayerList();
    void updateLog(const std::string& NickName, const std::string& message);
    void VisibleStartButton(bool b);
    void VisibleBackButton(bool b);
    void ShowBackButton();

    void OnClickStart();
    void OnClickBack();
    void OnClickPublic();
    void OnScreenRotation() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void LocalizeText();
    void UpdateLogText();
    void PlaceStartButtons();
    bool PublicButtonShown() const;

    engine::EventHandlerId chatHandler_ = 0;
    static inline engine::Ref<LobbyView> _instance;
};

}  // namespace zephurra
