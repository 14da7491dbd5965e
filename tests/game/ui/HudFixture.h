#pragma once
// The battle screen on an engine with a manual clock: a portrait screen, the HUD templates,
// settings in memory (English, sound and vibration on), the sound and analytics records
// empty, and tanks made bare (identity only) for the HUD to look up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiTest.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/SoundManager.h"
#include "game/common/Vibration.h"
#include "game/match/GameManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/GameView.h"
#include "game/ui/HudTemplates.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra::test {

class HudFixture : public ::testing::Test {
  protected:
    HudFixture() {
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        SoundManager::ResetForTests();
        Vibration::ResetForTests();
        AnalyticsManager::ResetForTests();
        GameManager::SetGameStateForTests(GameState::PLAYING);
        GameManager::playerTeamID = 0;
        ViewManager::currentView = VIEW::GameView;
        engine::Screen::SetSize(750, 1334);
        RegisterHudTemplates();
        views = engine::GameObject::Create("CommonObjects")->AddComponent<ViewManager>();
    }

    // The battle view, shown.
    GameView* ShowView() {
        GameView* view = GameView::instance();
        view->gameObject()->SetActive(true);
        return view;
    }

    Tank* MakeTank(int id, int team, const std::string& name) {
        engine::GameObject* object = engine::GameObject::Create("Tank" + std::to_string(id));
        Tank* tank = object->AddComponent<Tank>();
        tank->ID = id;
        tank->teamID = team;
        tank->NickName = name;
        return tank;
    }

    void Run(float seconds) {
        for (int frames = static_cast<int>(seconds * 30.0f + 0.5f); frames > 0; --frames)
            engine.Step(1.0f / 30.0f);
    }

    engine::LogCapture capture;
    engine::Engine engine;
    ViewManager* views = nullptr;
};

}  // namespace zephurra::test
