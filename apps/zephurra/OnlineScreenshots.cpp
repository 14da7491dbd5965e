#include "OnlineScreenshots.h"

#include <array>

#include "MenuFinger.h"
#include "engine/core/Time.h"
#include "game/backend/BackendManager.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkManager.h"
#include "game/ui/GameView.h"
#include "game/ui/LobbyView.h"
#include "game/ui/ResultView.h"
#include "game/ui/ViewManager.h"

namespace zephurra::app {
namespace {

// Game seconds of a match before the battle is photographed: shots in the air, marks on the
// ground.
constexpr float kBattleSeconds = 4.0f;

struct Screen {
    const char* name;
    VIEW view;
};

constexpr std::array<Screen, 5> kScreenList = {{{"home", VIEW::HomeView},
                                                {"mode", VIEW::ModeView},
                                                {"lobby", VIEW::LobbyView},
                                                {"battle", VIEW::GameView},
                                                {"result", VIEW::ResultView}}};

bool Covered() {
    for (const char* overlay :
         {"Loading", "MessageDialog", "InputDialog", "LevelUpDialog", "RankDialog"}) {
        if (MenuFinger::FindShown(overlay) != nullptr)
            return true;
    }
    return false;
}

// The screen has what a player sees of it once it is there; playingSince is when the match
// began to be played (game seconds), -1 before.
bool Ready(VIEW view, float& playingSince) {
    switch (view) {
        case VIEW::HomeView:
            return !BackendManager::BackendPlayerId.empty();
        case VIEW::LobbyView: {
            NetworkManager* network = NetworkManager::instance();
            return network != nullptr && network->client().InRoom();
        }
        case VIEW::GameView: {
            if (GameManager::currenGameState() != GameState::PLAYING) {
                playingSince = -1.0f;
                return false;
            }
            if (playingSince < 0.0f)
                playingSince = engine::Time::time();
            return engine::Time::time() - playingSince >= kBattleSeconds;
        }
        case VIEW::ResultView:
            // The settlement has answered: Continue or Exit is up.
            return MenuFinger::FindShown("ResultView", "container/btn_continue") != nullptr ||
                   MenuFinger::FindShown("ResultView", "container/btn_exit") != nullptr;
        default:
            return true;
    }
}

// Brings the screen up again in the language just set. The battle and the result are live: they
// translate and place themselves when enabled, and hiding them would end the match's timer or
// clear the result's rows, so they are only asked to do that again.
void ShowAgain(VIEW view) {
    switch (view) {
        case VIEW::GameView:
            if (GameView* game = GameView::instance())
                game->OnEnable();
            break;
        case VIEW::ResultView:
            if (ResultView* result = ResultView::instance())
                result->OnEnable();
            break;
        case VIEW::LobbyView:
            ScreenshotTour::ShowAgain(view);
            // Shown again it hides Back (and Start) for its first seconds; they are part of it.
            if (LobbyView* lobby = LobbyView::existing()) {
                lobby->ShowBackButton();
                lobby->UpdateMemberList();
            }
            break;
        default:
            ScreenshotTour::ShowAgain(view);
            break;
    }
}

}  // namespace

std::optional<int> OnlineScreenshots::DueScreen() {
    if (done())
        return std::nullopt;
    const Screen& screen = kScreenList[next_];
    if (ViewManager::currentView != screen.view || Covered() || !Ready(screen.view, playingSince_))
        return std::nullopt;
    return next_;
}

bool OnlineScreenshots::HoldsCurrentView() const {
    return !done() && ViewManager::currentView == kScreenList[next_].view;
}

bool OnlineScreenshots::ShootDue(std::string& error) {
    const std::optional<int> due = DueScreen();
    if (!due)
        return true;
    const Screen& screen = kScreenList[*due];
    const VIEW view = screen.view;
    if (!session_.Shoot(
            screen.name, [view] { ShowAgain(view); }, error))
        return false;
    ++next_;
    return true;
}

}  // namespace zephurra::app
