#pragma once
// The menu screens on an engine with a manual clock: the screen of a phone held upright (or
// the size a test gives before Start), settings in memory (English), the network reported
// reachable, the sound and analytics records empty, and the common objects (view, match and
// network managers) made the way the game makes them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiTest.h"
#include "game/backend/BackendManager.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/InputDialog.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"
#include "platform/Reachability.h"

namespace zephurra::test {

class ViewsFixture : public ::testing::Test {
  protected:
    ViewsFixture() {
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        DataManager::ResetForTests();
        SoundManager::ResetForTests();
        AnalyticsManager::ResetForTests();
        AnalyticsManager::available = true;
        platform::Reachability::SetOverride(true);
        GameManager::SetGameStateForTests(GameState::WAIT);
        GameManager::friendMatch = FriendMatchPhase::NO;
        GameManager::friendMatchRoomName.clear();
        NetworkManager::searchGameMode = GameMode::TEAM_MATCH;
        ViewManager::currentView = VIEW::None;
        InputDialog::scriptedAnswers.clear();
        engine::Screen::SetSize(750, 1334);
        // No backend here: what the screens ask of it fails at once, with no dialog.
        BackendManager::ResetForTests();
        backend::ClientSettings settings;
        settings.baseUrl = "http://127.0.0.1:1";
        settings.connectTimeout = std::chrono::milliseconds(200);
        BackendManager::Configure(settings);
        BackendManager::LoginDateTime = std::chrono::system_clock::now();
        LocalDataManager::languageSaved(true);
        LocalDataManager::loginBonusLastCheckDate(std::chrono::system_clock::now());
    }

    ~ViewsFixture() override {
        platform::Reachability::SetOverride(std::nullopt);
        BackendManager::ResetForTests();
    }

    // The common objects; the view manager's start-up reads the screen as it is now.
    void Start(bool withMatch = true) {
        engine::GameObject* common = engine::GameObject::Create("CommonObjects");
        views = common->AddComponent<ViewManager>();
        if (withMatch) {
            game = common->AddComponent<GameManager>();
            network = common->AddComponent<NetworkManager>();
            // Nothing listens there: a connection ends at once.
            network->roomsAddress = "127.0.0.1:1";
        }
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(1.0f / 30.0f);
    }
    void Run(float seconds) { Step(static_cast<int>(seconds * 30.0f + 0.5f)); }

    int Count(ViewManager::Request::Kind kind) const {
        int count = 0;
        for (const auto& request : views->requests())
            count += request.kind == kind ? 1 : 0;
        return count;
    }
    int Events(const std::string& name) const {
        int count = 0;
        for (const auto& event : AnalyticsManager::events())
            count += event.name == name ? 1 : 0;
        return count;
    }
    // The object of a view or dialog under the view container, or nullptr.
    engine::GameObject* Under(const std::string& name) const {
        engine::Transform* found = views->viewContainer()->Find(name);
        return found != nullptr ? found->gameObject() : nullptr;
    }

    engine::LogCapture capture;
    engine::Engine engine;
    ViewManager* views = nullptr;
    GameManager* game = nullptr;
    NetworkManager* network = nullptr;
};

}  // namespace zephurra::test
