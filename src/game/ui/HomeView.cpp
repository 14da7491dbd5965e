/*
 * Runs the home screen from arrival to the choice of the next view. Showing it starts the
 * UnloadScene coroutine, which brings back the home scene, turns away outdated versions, resets
 * the daily results, reports an abandoned match, asks for the login bonus and finally looks for
 * news. Most buttons pass through Go, which checks the version, the loading state and the network
 * before it changes view. Backend answers can arrive after the view is hidden or gone, so their
 * handlers hold a Ref and test it first.
 */
#include "game/ui/HomeView.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/DateTime.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/MenuBanner.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {
namespace {

// Limits how often the backend is asked about the bonus, while the next constant limits how often
// a bonus can be due.
constexpr auto kLoginBonusCheckInterval = std::chrono::hours(6);
constexpr auto kLoginBonusInterval = std::chrono::hours(24);

// A clock set in BackendManager::nowSource takes precedence over the system clock, which lets the
// date rules here follow another time.
DateTime Now() {
    return BackendManager::nowSource ? BackendManager::nowSource()
                                     : std::chrono::system_clock::now();
}

// Month and day in local time, two digits each: 7 March gives "0307". The day therefore changes at
// the player's own midnight.
std::string DayName(DateTime instant) {
    const CivilTime local = CivilTime::Local(instant);
    return fmt::format("{:02}{:02}", local.month, local.day);
}

std::string Text(TextType type) {
    return LanguageHelper::GetText(type);
}

ViewManager* Views() {
    return ViewManager::instance();
}

}  // namespace

void HomeView::Awake() {
    _instance = this;
    WakeView();
    view::OnClick(container, "btn_login", [this] { OnClickLogin(); });
    view::OnClick(container, "btn_news", [this] { OnClickNews(); });
    view::OnClick(container, "btn_customize", [this] { OnClickCustomize(); });
    view::OnClick(container, "btn_shop", [this] { OnClickShop(); });
    view::OnClick(container, "btn_friend", [this] { OnClickFriend(); });
    view::OnClick(container, "btn_setting", [this] { OnClickSetting(); });
    view::OnClick(container, "btn_ranking", [this] { OnClickRanking(); });
    // The mark stays off until OnReadTitleNews has found something unread.
    view::SetShown(container, "btn_news/attention", false);
}

void HomeView::OnDestroy() {
    ViewBase::OnDestroy();
    if (_instance.get() == this)
        _instance = nullptr;
}

// The balloon is shrunk to nothing first so that the results of the last visit do not show before
// ShowBalloon writes new ones. LocalizeText comes before the coroutine because a language change
// resets the news wait that CheckNews reads.
void HomeView::OnEnable() {
    if (engine::GameObject* background = homeView.get())
        background->SetActive(true);
    if (engine::GameObject* balloon = view::Child(container, "balloon"))
        balloon->transform()->SetLocalScale(engine::Vector3::zero);
    LocalizeText();
    StartCoroutine(UnloadScene());
}

// The banner and the home background lie outside this view's own object, so they have to be
// switched off separately.
void HomeView::OnDisable() {
    MenuBanner::Show(false);
    if (engine::GameObject* background = homeView.get())
        background->SetActive(false);
}

void HomeView::LocalizeText() {
    if (!LanguageChanged())
        return;
    view::SetText(container, "btn_setting/Text", Text(TextType::HomeSetting));
    view::SetText(container, "btn_news/Text", Text(TextType::HomeNews));
    view::SetText(container, "btn_login/Text", Text(TextType::HomeStart));
    view::SetText(container, "btn_friend/Text", Text(TextType::HomeFriendMatch));
    view::SetText(container, "btn_ranking/Text", Text(TextType::HomeLeaderboad));
    view::SetText(container, "btn_customize/Text", Text(TextType::HomeCustomize));
    view::SetText(container, "btn_shop/Text", Text(TextType::HomeShop));
    view::SetText(container, "btn_present/Text", Text(TextType::HomeRewards));
    // News again in the new language.
    nextNewsTime = 0.0f;
}

// --- arrival

engine::Routine HomeView::UnloadScene() {
    // The order of the steps matters: the scene and camera first, then the version check, which
    // can end the routine, then the daily reset before the results are shown. The scene is loaded
    // only when another one is active and the home scene exists.
    const engine::Scene active = engine::SceneManager::GetActiveScene();
    if (active.name() != kHomeScene && engine::SceneManager::HasScene(kHomeScene)) {
        // While this is set, Go, OnClickNews and OnClickSetting ignore taps, so no view change can
        // start in the middle of the scene load.
        unloading = true;
        engine::Log::Info("UNLOAD " + active.name());
        engine::SceneManager::LoadScene(kHomeScene);
        // The new scene's objects are looked up a frame later, because a scene load takes effect
        // only after the current frame.
        co_await engine::NextFrame{};
        engine::GameObject* background = engine::GameObject::Find("HomeBackground");
        homeView = background;
        engine::GameObject* camera = engine::GameObject::Find("HomeBackground/HomeCamera");
        cam = camera != nullptr ? camera->GetComponent<engine::Camera>() : nullptr;
    }
    unloading = false;
    // Must follow the camera lookup, since the layout also sets the field of view of cam.
    OnScreenRotation();
    if (LocalDataManager::bgm())
        SoundManager::startHomeBGM();
    view::SetText(container, "id",
                  "Ver: " + applicationVersion + "   ID: " + BackendManager::BackendPlayerId);

    isInvalidVersion = CheckIfInvalidVersion();
    // An outdated version stops here: no daily reset, balloon, bonus request, banner or news, only
    // the dialog.
    if (isInvalidVersion) {
        ShowVersionDialog();
        AnalyticsManager::Log("OldVersion");
        co_return;
    }

    const std::string today = DayName(Now());
    // On the first visit of a new day the win and loss counts and both streaks go back to 0. This
    // has to come before ShowBalloon, or it would present yesterday's results as today's.
    if (today != LocalDataManager::today()) {
        LocalDataManager::today(today);
        LocalDataManager::winningStreak(0);
        LocalDataManager::losingStreak(0);
        LocalDataManager::todayWin(0);
        LocalDataManager::todayLose(0);
    }
    ShowBalloon();

    if (LocalDataManager::gameStarted()) {
        // The last match was left without an orderly end.
        if (ViewManager* views = Views())
            views->ShowMessageDialog(Text(TextType::MessageDisconnected), nullptr, "OK", "", true,
                                     true, ViewManager::kMiddleCenter);
        // The flag is cleared only when the backend has counted the disconnect. After an error it
        // stays set, so the message and the count are tried again on the next arrival.
        BackendManager::CountUpDisconnect([](BackendManager::Error error) {
            if (!error)
                LocalDataManager::gameStarted(false);
        });
        AnalyticsManager::Log("Disconnect");
    }

    const DateTime now = Now();
    // Both waits must be over. With a bonus received 25 h ago and a check 5 h ago nothing is
    // asked; with the check 7 h ago the request goes out.
    if (now > LocalDataManager::loginBonusLastCheckDate() + kLoginBonusCheckInterval &&
        now > LocalDataManager::loginBonusReceivedDate() + kLoginBonusInterval) {
        engine::Ref<HomeView> self(this);
        BackendManager::LoginBonus(
            [self](BackendManager::Error error, const std::string& currency, std::int32_t balance) {
                // If the view is gone when the answer comes, only the time of the check is
                // recorded, which still holds back the next request.
                if (HomeView* home = self.get())
                    home->OnLoginBonus(std::move(error), currency, balance);
                else
                    LocalDataManager::loginBonusLastCheckDate(Now());
            });
    }

    // Push messages are set up by the messaging platform, which is not attached yet.
    engine::Log::Info("HomeView: push notifications not set up (no messaging platform)");
    MenuBanner::Show(true);

    // The language is sent until the backend has accepted it once. News starts after the answer
    // even if it failed, since a failed save is no reason to hold the news back.
    if (LocalDataManager::languageSaved()) {
        StartNews();
    } else {
        engine::Ref<HomeView> self(this);
        BackendManager::SetLanguage(LanguageHelper::GetLanguageCode(), [self](bool ok) {
            if (ok)
                LocalDataManager::languageSaved(true);
            if (HomeView* home = self.get())
                home->StartNews();
        });
    }
    // The present button belongs to the rewards screen of a later issue.
    engine::Log::Infof("btn_present Init isInvalidVersion={}", isInvalidVersion);
}

// Adds a streak line only from two in a row, because a single win or loss is no streak; a winning
// streak takes precedence over a losing one.
void HomeView::ShowBalloon() {
    std::string text = LanguageHelper::Format(
        TextType::ResultTodaysStats, LocalDataManager::todayWin(), LocalDataManager::todayLose());
    const std::int32_t wins = LocalDataManager::winningStreak();
    const std::int32_t losses = LocalDataManager::losingStreak();
    if (wins > 1)
        text += "\n" + LanguageHelper::Format(TextType::ResultWinStreak, wins);
    else if (losses > 1)
        text += "\n" + LanguageHelper::Format(TextType::ResultLoseStreak, losses);
    view::SetText(container, "balloon/Text", text);
    if (engine::GameObject* balloon = view::Child(container, "balloon")) {
        engine::Transform* t = balloon->transform();
        // A tween still running from an earlier call is ended first, so the balloon grows from
        // zero once.
        engine::Tween::KillTarget(t);
        t->SetLocalScale(engine::Vector3::zero);
        engine::Tween::Scale(t, engine::Vector3::one, 0.3f)
            .SetDelay(0.3f)
            .SetEase(engine::Ease::OutBack);
    }
}

// serverVer starts as the app's own version, so missing title data or a missing "andVer" compares
// equal and counts as valid. Players are thus not locked out because the data failed to load. Only
// a strictly lower version is invalid.
bool HomeView::CheckIfInvalidVersion() {
    serverVer = applicationVersion;
    storeUrl.clear();
    if (DataManager::TitleData) {
        if (const auto it = DataManager::TitleData->find("andVer");
            it != DataManager::TitleData->end())
            serverVer = it->second;
        if (const auto it = DataManager::TitleData->find("andURL");
            it != DataManager::TitleData->end())
            storeUrl = it->second;
    }
    // Read as decimal numbers: "1.10" is 1.1, older than "1.9".
    return std::strtod(applicationVersion.c_str(), nullptr) <
           std::strtod(serverVer.c_str(), nullptr);
}

// Also called by Go, so an outdated app gets the dialog again on each of those buttons. Closing it
// opens the store address found by CheckIfInvalidVersion, or only logs it when no openUrl function
// is set.
void HomeView::ShowVersionDialog() {
    if (ViewManager* views = Views())
        views->ShowMessageDialog(
            LanguageHelper::Format(TextType::MessageNewVersion, serverVer),
            [](bool) {
                if (openUrl)
                    openUrl(storeUrl);
                else
                    engine::Log::Info("open " + storeUrl);
            },
            "OK", "", true, false, ViewManager::kMiddleCenter);
}

// --- news

void HomeView::StartNews() {
    // The answer to SetLanguage may arrive when the view is already hidden, and a coroutine should
    // start only on an active view.
    if (isActiveAndEnabled())
        StartCoroutine(CheckNews());
}

engine::Routine HomeView::CheckNews() {
    co_await engine::WaitForSeconds{1.0f};
    const float now = engine::Time::realtimeSinceStartup();
    if (now <= nextNewsTime)
        co_return;
    // Set before the request is sent, so a read that fails also waits for the full interval.
    // Leaving and returning within that time does not read the news again.
    nextNewsTime = now + kNewsInterval;
    engine::Ref<HomeView> self(this);
    BackendManager::ReadTitleNews([self] {
        if (HomeView* home = self.get())
            home->OnReadTitleNews();
    });
}

// Compares whole seconds. With news seen at 1000, items from 900 and 1000 leave the mark off, and
// one from 1001 turns it on. If no news has been read, the mark stays as it is.
void HomeView::OnReadTitleNews() {
    if (!DataManager::TitleNews)
        return;
    const std::int64_t seen =
        static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                      LocalDataManager::lastNewsDate().time_since_epoch())
                                      .count());
    bool unread = false;
    for (const backend::TitleNewsItem& item : *DataManager::TitleNews)
        unread = unread || item.timestamp > seen;
    view::SetShown(container, "btn_news/attention", unread);
}

void HomeView::OnClickNews() {
    if (unloading || !DataManager::TitleNews)
        return;
    const backend::TitleNewsItem* latest = nullptr;
    for (const backend::TitleNewsItem& item : *DataManager::TitleNews) {
        // Items without a positive timestamp are passed over; of two with the same time the first
        // is kept.
        if (item.timestamp > 0 && (latest == nullptr || item.timestamp > latest->timestamp))
            latest = &item;
    }
    if (latest == nullptr)
        return;
    SoundManager::Play(SoundType::click);
    if (ViewManager* views = Views())
        views->ShowMessageDialog(
            latest->body, [](bool) {}, "OK", "", true, true, ViewManager::kMiddleLeft);
    // Storing the newest item's own time, not the present time, marks all items up to it as seen
    // while anything published later still counts as unread.
    LocalDataManager::lastNewsDate(DateTime{std::chrono::seconds(latest->timestamp)});
    view::SetShown(container, "btn_news/attention", false);
    AnalyticsManager::Log("TapMainNews");
}

// --- login bonus

void HomeView::OnLoginBonus(BackendManager::Error error, const std::string& currency,
                            std::int32_t balance) {
    // Recorded before the result is looked at, so an error or an empty answer also waits out the
    // check interval.
    LocalDataManager::loginBonusLastCheckDate(Now());
    // With the view hidden there is nowhere to show the message, so the new balance is booked
    // straight away instead of when a dialog closes.
    if (!isShown()) {
        if (!error && balance > 0)
            DataManager::SetUserVirtualCurrency(currency, balance);
        return;
    }
    if (error) {
        BackendManager::SendLog("login_bonus_error", error->message);
        return;
    }
    if (balance <= 0)
        return;
    std::int32_t held = 0;
    if (DataManager::UserVirtualCurrency) {
        if (const auto it = DataManager::UserVirtualCurrency->find(currency);
            it != DataManager::UserVirtualCurrency->end())
            held = it->second;
    }
    // The backend sends the new total, so the reward is the difference: 120 held and a balance of
    // 150 announce 30. A currency not held yet counts as 0. The total itself is what gets booked,
    // not the difference added on.
    const std::int32_t reward = balance - held;
    // The reward pop-up of the login bonus comes with its own screen; until then a message
    // says what was received and closing it books the new balance.
    if (ViewManager* views = Views())
        views->ShowMessageDialog(
            Text(TextType::TitleLoginBonus) + "\n" + std::to_string(reward) + " " + currency,
            [currency, balance](bool) { DataManager::SetUserVirtualCurrency(currency, balance); },
            "OK", "", true, true, ViewManager::kMiddleCenter);
    AnalyticsManager::Log("GotLoginBonus");
}

// --- buttons

void HomeView::Go(VIEW target, const char* analyticsEvent) {
    // The version is checked first, so an outdated app gets its dialog even without a network. The
    // click sound and the analytics event come only after all checks pass, so they stand for real
    // view changes.
    if (isInvalidVersion) {
        ShowVersionDialog();
        return;
    }
    ViewManager* views = Views();
    if (unloading || views == nullptr || !views->HasNetworkConnection())
        return;
    if (!views->hasView(target)) {
        engine::Log::Info(ViewName(target) + " is not available yet");
        return;
    }
    SoundManager::Play(SoundType::click);
    views->changeView(target);
    AnalyticsManager::Log(analyticsEvent);
}

void HomeView::OnClickLogin() {
    if (LocalDataManager::tutorial()) {
        // Leaves friend-match mode before the normal mode screen opens. The test repeats Go's
        // first conditions so that a tap that is bound to be refused does not change the mode.
        if (!isInvalidVersion && !unloading)
            GameManager::friendMatch = FriendMatchPhase::NO;
        Go(VIEW::ModeView, "TapMainStart");
    } else {
        // Until the tutorial flag is set, the start button leads to the tutorial instead.
        Go(VIEW::TutorialView, "TapMainStart");
    }
}

void HomeView::OnClickCustomize() {
    Go(VIEW::CustomizeView, "TapMainCustomize");
}

void HomeView::OnClickShop() {
    Go(VIEW::ShopView, "TapMainShop");
}

void HomeView::OnClickFriend() {
    Go(VIEW::FriendModeView, "TapMainFriendMode");
}

void HomeView::OnClickRanking() {
    Go(VIEW::RankingView, "TapMainRanking");
}

// Does not use Go, because the settings should open without a network and also on an outdated
// version.
void HomeView::OnClickSetting() {
    ViewManager* views = Views();
    if (unloading || views == nullptr)
        return;
    if (!views->hasView(VIEW::SettingView)) {
        engine::Log::Info("SettingView is not available yet");
        return;
    }
    SoundManager::Play(SoundType::click);
    views->changeView(VIEW::SettingView);
    AnalyticsManager::Log("TapMainSetting");
}

// --- layout

void HomeView::OnScreenRotation() {
    InsetByBothMargins();
    const bool portrait = ViewManager::isPortrait;
    // Moves the landscape buttons down by 50 when TotalGO is not 0: btn_login goes from y = -18 to
    // -68. The balloon and the portrait places do not depend on it.
    const float d = DataManager::TotalGO != 0 ? -50.0f : 0.0f;
    struct Spot {
        const char* child;
        engine::Vector2 portrait;
        engine::Vector2 landscape;
    };
    const Spot spots[] = {
        {"balloon", {-54.0f, 264.0f}, {-54.0f, 224.0f}},
        {"btn_login", {0.0f, -164.0f}, {0.0f, d - 18.0f}},
        {"btn_ranking", {143.0f, -307.0f}, {444.0f, d - 166.0f}},
        {"btn_shop", {143.0f, -432.0f}, {148.0f, d - 166.0f}},
        {"btn_friend", {-143.0f, -307.0f}, {-444.0f, d - 166.0f}},
        {"btn_customize", {-143.0f, -432.0f}, {-148.0f, d - 166.0f}},
        {"btn_tv", {222.0f, 70.0f}, {364.0f, d + 35.0f}},
        {"btn_present", {112.0f, 70.0f}, {486.0f, d + 35.0f}},
        {"id", {0.0f, -542.0f}, {0.0f, d - 276.0f}},
    };
    for (const Spot& spot : spots)
        view::Place(container, spot.child, portrait ? spot.portrait : spot.landscape);
    // With the home scene's own camera, portrait works out the vertical angle from the aspect
    // ratio and landscape uses a fixed 10. Without one, the main camera is moved instead and its
    // field of view left alone.
    if (engine::Camera* camera = cam.get())
        camera->fieldOfView =
            portrait ? ViewManager::calcVertivalFOV(8.4375f, camera->aspect()) : 10.0f;
    else
        FrameHomeTank(portrait);
}

void HomeView::FrameHomeTank(bool portrait) {
    // In another scene the main camera is not framing the home tank, so it must not be moved.
    if (engine::SceneManager::GetActiveScene().name() != kHomeScene)
        return;
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr)
        return;
    // Upright, the tank stands under the balloon, left of the reward buttons and above Play;
    // on its side, in the free corner left of the balloon, under the level header and above
    // the row of buttons. The field of view stays the view manager's, so every screen over
    // this scene sees the same.
    const engine::Vector3 position =
        portrait ? engine::Vector3{0.53f, 3.05f, -10.75f} : engine::Vector3{2.19f, 2.5f, -8.1f};
    // Both orientations share the same downward tilt of 14 degrees; only the position differs.
    camera->transform()->SetPositionAndRotation(position, engine::Quaternion::Euler(14, 0, 0));
}

}  // namespace zephurra
