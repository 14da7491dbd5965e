#include "AutoPlayer.h"

#include <fmt/format.h>

#include "MatchRecorder.h"
#include "Progress.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiTest.h"
#include "game/backend/BackendManager.h"
#include "game/common/LanguageHelper.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/tank/Autopilot.h"
#include "game/ui/ViewManager.h"

namespace zephurra::app {
namespace {

// How often the finger looks at the screen while it has nothing to do.
constexpr float kLookSeconds = 0.1f;
// Seconds a master waits alone in its lobby for the players it expects, plus a step per seed.
constexpr float kLobbyPatience = 10.0f;
constexpr float kPatienceStep = 4.0f;

float Now() {
    return engine::Time::time();
}

const std::string& Text(TextType type) {
    return LanguageHelper::GetText(type);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void AutoPlayer::Awake() {
    // The finger lifts first thing in a frame, so a press lasts exactly one frame.
    hook_ = engine::Engine::Current()->AddFrameHook(engine::FramePhase::Input,
                                                    [this] { finger_.Lift(); });
    AutopilotSettings settings;
    pilot_ = gameObject()->AddComponent<Autopilot>(options_.seed, settings);
}

void AutoPlayer::OnDestroy() {
    if (engine::Engine* engine = engine::Engine::Current())
        engine->RemoveFrameHook(hook_);
}

void AutoPlayer::Finish(int code, const std::string& why) {
    if (exitCode_)
        return;
    exitCode_ = code;
    progress_.Say(why);
}

bool AutoPlayer::Tap(std::string_view root, std::string_view path) {
    engine::Button* button = MenuFinger::FindButton(root, path);
    if (button == nullptr)
        return false;
    const std::string label = fmt::format("{}/{}", root, path);
    if (!finger_.Press(*button)) {
        // Something covers it; a person would wait too.
        if (unreachable_ != label) {
            unreachable_ = label;
            progress_.Say(fmt::format("{} is covered; waiting", label));
        }
        return false;
    }
    unreachable_.clear();
    progress_.Say(fmt::format("press {}", label));
    nextAction_ = Now() + static_cast<float>(options_.reaction);
    return true;
}

void AutoPlayer::Update() {
    if (finished())
        return;
    KeepPilotIdle();
    if (ViewManager::currentView != view_) {
        view_ = ViewManager::currentView;
        viewSince_ = Now();
        nextAction_ = std::max(nextAction_, Now() + static_cast<float>(options_.reaction));
    }
    if (Now() < nextAction_ || finger_.down())
        return;
    nextAction_ = Now() + kLookSeconds;
    // Nothing can be pressed while the loading overlay is up.
    if (MenuFinger::FindShown("Loading"))
        return;
    if (HandleDialogs() || (holdMenus && holdMenus()))
        return;
    switch (view_) {
        case VIEW::HomeView:
            Home();
            break;
        case VIEW::ModeView:
            Tap("ModeView", options_.foodBrawl() ? "container/btn_food" : "container/btn_team");
            break;
        case VIEW::FriendModeView:
            Tap("FriendModeView", friendCreate_ ? "container/btn_new" : "container/btn_enter");
            break;
        case VIEW::LobbyView:
            Lobby();
            break;
        case VIEW::ResultView:
            Result();
            break;
        case VIEW::TutorialView:
            Finish(kFailed, "the tutorial is shown; the autopilot does not play it");
            break;
        default:
            break;
    }
}

bool AutoPlayer::HandleDialogs() {
    // The result's follow-ups first: they sit over the result screen.
    for (const char* dialog : {"LevelUpDialog", "RankDialog"}) {
        if (MenuFinger::FindShown(dialog)) {
            Tap(dialog, "container/btn_yes");
            return true;
        }
    }
    if (MenuFinger::FindShown("InputDialog")) {
        auto* field = engine::UiTest::Find<engine::InputField>(MenuFinger::FindShown("InputDialog"),
                                                               "container/InputField");
        if (field != nullptr && field->text() != options_.friendPassword &&
            !finger_.Type(*field, options_.friendPassword))
            engine::UiTest::EnterText(field->gameObject(), "", options_.friendPassword);
        // Enter has one button; Create has one per mode, team first.
        const bool food = friendCreate_ && options_.foodBrawl();
        Tap("InputDialog", food ? "container/btn_no" : "container/btn_yes");
        return true;
    }
    engine::GameObject* dialog = MenuFinger::FindShown("MessageDialog");
    if (dialog == nullptr)
        return false;
    const std::string text = engine::UiTest::GetText(dialog, "container/bg/message").value_or("");
    // Each dialog is read once, also when the same text comes again.
    if (lastDialog_.get() != dialog) {
        lastDialog_ = dialog;
        OnDialogText(text);
    }
    // A question (the review request) is declined; every notice is acknowledged.
    if (!Tap("MessageDialog", "container/btn_no") || text != Text(TextType::MessageLeaveReview))
        Tap("MessageDialog", "container/btn_yes");
    return true;
}

void AutoPlayer::OnDialogText(const std::string& text) {
    progress_.Say(fmt::format("dialog: {}", text));
    if (text == Text(TextType::MessageAlreadyBegun) ||
        text == Text(TextType::MessageSlowConnection)) {
        sentHome_ = text;
    } else if (text == Text(TextType::MessageUnableEnterRoom)) {
        friendCreate_ = true;
    } else if (text == Text(TextType::MessageUnableCreateRoom)) {
        friendCreate_ = false;
    } else if (!signedIn_ && (StartsWith(text, Text(TextType::MessageErrorOccurred)) ||
                              text == Text(TextType::MessageUnableToConnect) ||
                              text == Text(TextType::MessageUnableToLogin))) {
        if (++signInDialogs_ >= kSignInAttempts)
            Finish(kFailed, fmt::format("cannot sign in: {}", text));
    }
}

void AutoPlayer::Home() {
    if (!signedIn_) {
        signedIn_ = true;
        progress_.Say(fmt::format(
            "signed in: player {}, name \"{}\", rating {:.1f}", BackendManager::BackendPlayerId,
            DataManager::DisplayName.value_or(""), DataManager::glickoPlayer.Rating));
    }
    if (sentHome_) {
        if (reports_.sentHome)
            reports_.sentHome(recorder_.SentHome(*sentHome_));
        Finish(kSentHome, "sent home before the match: " + *sentHome_);
        return;
    }
    if (matchesDone_ >= options_.matches) {
        Finish(kDone, fmt::format("{} match(es) played; at home", matchesDone_));
        return;
    }
    // The name a person would type on the customise screen, once.
    if (!options_.name.empty() && DataManager::DisplayName.value_or("") != options_.name) {
        if (!nameAsked_) {
            nameAsked_ = true;
            DataManager::UpdateDisplayName(options_.name, [this](const std::string& answer) {
                nameAnswered_ = true;
                if (!answer.empty())
                    progress_.Say(fmt::format("name \"{}\" refused: {}", options_.name, answer));
            });
        }
        if (!nameAnswered_)
            return;
    }
    if (options_.friendPassword.empty()) {
        Tap("HomeView", "container/btn_login");
    } else {
        Tap("HomeView", "container/btn_friend");
    }
}

void AutoPlayer::Lobby() {
    NetworkManager* network = NetworkManager::instance();
    if (network == nullptr || !network->client().IsMasterClient())
        return;
    const std::size_t players = network->client().Room().players.size();
    if (players < static_cast<std::size_t>(options_.waitPlayers)) {
        // Players who look for a match at the same moment each open a room of their own; the
        // one that has waited in vain the longest goes back and looks again, and finds the
        // other's room. Patience differs from player to player.
        const float patience =
            kLobbyPatience + static_cast<float>(options_.seed % 4) * kPatienceStep;
        if (Now() - viewSince_ >= patience && Tap("LobbyView", "container/btn_back"))
            progress_.Say("nobody else came; looking for another room");
        return;
    }
    if (Now() - viewSince_ >= static_cast<float>(options_.startAfter))
        Tap("LobbyView", "container/btn_start");
}

void AutoPlayer::Result() {
    if (!recorded_) {
        // The buttons come back once the settlement has its answer.
        if (!MenuFinger::FindButton("ResultView", "container/btn_continue") &&
            !MenuFinger::FindButton("ResultView", "container/btn_exit"))
            return;
        if (finishing_)
            return;
        finishing_ = true;
        recorder_.Finish([this](MatchRecord record) {
            ++matchesDone_;
            recorded_ = true;
            if (reports_.match)
                reports_.match(record);
        });
        return;
    }
    const bool again = matchesDone_ < options_.matches;
    if (Tap("ResultView", again ? "container/btn_continue" : "container/btn_exit")) {
        recorded_ = false;
        finishing_ = false;
    }
}

void AutoPlayer::KeepPilotIdle() {
    if (!pilot_)
        return;
    if (GameManager::currenGameState() != GameState::PLAYING) {
        playingSince_ = -1;
        return;
    }
    if (playingSince_ < 0) {
        playingSince_ = Now();
        if (options_.idleFor > 0)
            progress_.Say(fmt::format("hands off the tank for {} s", options_.idleFor));
    }
    pilot_->SetEnabled(Now() - playingSince_ >= static_cast<float>(options_.idleFor));
}

}  // namespace zephurra::app
