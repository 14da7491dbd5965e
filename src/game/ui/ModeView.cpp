/*
 * Takes the choice of a game mode and starts the connection for it. Each mode button stores its
 * mode in NetworkManager::searchGameMode and calls GoToLobby, where the loading flag lets one
 * connection start per showing; OnDisable clears the flag for the next. The banner comes and goes
 * with the view. The back key passes through hide and CheckBack into the Back button's own
 * handler.
 */
#include "game/ui/ModeView.h"

#include "engine/core/Transform.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/NetworkManager.h"
#include "game/ui/MenuBanner.h"
#include "game/ui/ViewChildren.h"

namespace zephurra {

void ModeView::Awake() {
    _instance = this;
    WakeView();
    view::OnClick(container, "btn_team", [this] { OnClickTeam(); });
    view::OnClick(container, "btn_food", [this] { OnClickFood(); });
    view::OnClick(container, "btn_back", [this] { OnClickBack(); });
    // Sets the layout once at creation, so the view does not depend on a later rotation for it.
    OnScreenRotation();
}

void ModeView::OnEnable() {
    MenuBanner::Show(true);
    LocalizeText();
}

void ModeView::OnDisable() {
    MenuBanner::Show(false);
    loading = false;
}

void ModeView::OnDestroy() {
    ViewBase::OnDestroy();
    // A newer view may have registered by now, and its entry must stay.
    if (_instance.get() == this)
        _instance = nullptr;
}

void ModeView::LocalizeText() {
    // Labels keep their text between showings, so they are rewritten only when the language has
    // changed.
    if (!LanguageChanged())
        return;
    view::SetText(container, "btn_back/Text", LanguageHelper::GetText(TextType::SettingBack));
    view::SetText(container, "txt", LanguageHelper::GetText(TextType::ModeSelect));
    view::SetText(container, "btn_team/Text", LanguageHelper::GetText(TextType::Mode1));
    view::SetText(container, "btn_team/TextD", LanguageHelper::GetText(TextType::Mode1description));
    view::SetText(container, "btn_food/Text", LanguageHelper::GetText(TextType::Mode2));
    view::SetText(container, "btn_food/TextD", LanguageHelper::GetText(TextType::Mode2description));
}

void ModeView::OnClickTeam() {
    SoundManager::Play(SoundType::click);
    // Stored before GoToLobby, so the mode is in place when connect runs.
    NetworkManager::searchGameMode = GameMode::TEAM_MATCH;
    GoToLobby();
    AnalyticsManager::Log("TapMode", "mode", 0);
}

void ModeView::OnClickFood() {
    SoundManager::Play(SoundType::click);
    NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
    GoToLobby();
    AnalyticsManager::Log("TapMode", "mode", 1);
}

// A second press while the first connection is under way connects nothing more.
void ModeView::GoToLobby() {
    if (loading)
        return;
    // Set before connect, so a press that arrives while it is under way is turned away above.
    loading = true;
    if (NetworkManager* network = NetworkManager::instance())
        network->connect();
}

void ModeView::OnClickBack() {
    SoundManager::Play(SoundType::click);
    if (ViewManager* views = ViewManager::instance())
        views->changeView(VIEW::HomeView);
    AnalyticsManager::Log("TapModeBack");
}

bool ModeView::hide() {
    // Reads _instance directly, because a back press should not create the view as instance() may.
    ModeView* view = _instance.get();
    return view != nullptr && view->CheckBack();
}

bool ModeView::CheckBack() {
    // False tells the caller that this view did not act on the key.
    if (!isShown())
        return false;
    OnClickBack();
    return true;
}

void ModeView::OnScreenRotation() {
    InsetTopOrRight();
    const bool portrait = ViewManager::isPortrait;
    view::Place(container, "btn_back", {0.0f, portrait ? -425.0f : -137.0f});
    // The two modes one above the other upright, side by side on the screen's side, where
    // the stack would run into Back.
    view::Place(container, "titlePlate", {0.0f, portrait ? 400.0f : 260.0f});
    view::Place(container, "txt", {0.0f, portrait ? 400.0f : 260.0f});
    // Upright the buttons share x 0 and stand 250 apart; on its side they share y 30 and stand 600
    // apart.
    view::Place(container, "btn_team",
                portrait ? engine::Vector2{0.0f, 150.0f} : engine::Vector2{-300.0f, 30.0f});
    view::Place(container, "btn_food",
                portrait ? engine::Vector2{0.0f, -100.0f} : engine::Vector2{300.0f, 30.0f});
}

}  // namespace zephurra
