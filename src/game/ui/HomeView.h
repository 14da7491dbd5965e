#pragma once
// HomeView: the main menu, shown after sign-in and after every match. Showing it unloads any
// battle stage. It offers play, friend match, leaderboard, customise, shop, settings, news and
// rewards, shows the day's win/loss balloon, the version and player id, the login bonus, a
// forced-update prompt and a warning when the last match was left by a disconnection.
//
// Tree ("view/HomeView"): "container" with "balloon" ("Text"), "btn_login", "btn_ranking",
// "btn_shop", "btn_friend", "btn_customize", "btn_tv", "btn_present", "btn_setting",
// "btn_news" (with the badge "attention"), each button with "Text", the line "id", and the
// currency and level headers "vc_header" and "level_header" in the top-left corner.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/backend/BackendManager.h"
#include "game/ui/ViewBase.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace zephurra {

class HomeView : public ViewBase {
  public:
    static constexpr const char* kHomeScene = "emptyScene";
    static constexpr float kNewsInterval = 3600.0f;
    // The installed version (a product setting).
    static inline std::string applicationVersion = "1.0";
    static inline std::string storeUrl;
    static inline std::string serverVer;
    // Opens a store page; the platform's opener when one is attached.
    static inline std::function<void(const std::string& url)> openUrl;

    bool unloading = false;
    float nextNewsTime = 0.0f;
    engine::Ref<engine::GameObject> homeView;
    engine::Ref<engine::Camera> cam;
    bool isInvalidVersion = false;

    static HomeView* instance() { return ViewInstance(_instance, VIEW::HomeView); }
    static HomeView* existing() { return _instance.get(); }

    void OnClickLogin();
    void OnClickNews();
    void OnClickCustomize();
    void OnClickShop();
    void OnClickFriend();
    void OnClickSetting();
    void OnClickRanking();
    void OnScreenRotation() override;

    // The installed version is older than the one the title data asks for.
    static bool CheckIfInvalidVersion();
    void ShowVersionDialog();
    void LocalizeText();
    void OnReadTitleNews();
    void OnLoginBonus(BackendManager::Error error, const std::string& currency,
                      std::int32_t balance);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    engine::Routine UnloadScene();
    engine::Routine CheckNews();
    void ShowBalloon();
    // Without a background of its own, the home scene's camera is placed so that the tank
    // stands in the room the widgets leave for it.
    void FrameHomeTank(bool portrait);
    void StartNews();
    // The guarded buttons: version, unloading and network checks first.
    void Go(VIEW view, const char* analyticsEvent);

    static inline engine::Ref<HomeView> _instance;
};

}  // namespace zephurra
