#pragma once
// A small battlefield for tank tests on the manual clock: the game's managers in an offline
// room (the room client answers every operation itself, remote calls included), the game's
// content mounted, a main camera, a flat ground tagged "Ground" and the label canvas. The
// local player's tank is created through the room like in a match; other tanks are copies
// that this client does not own, made from the same template.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiFactory.h"
#include "game/GameContent.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GameLayers.h"
#include "game/common/SoundManager.h"
#include "game/common/Vibration.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/network/NetworkObjects.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/FireButton.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra::test {

// Reaches the match flow's protected state, as the match code itself would.
struct TankMatchState : GameManager {
    static void Set(GameState state) { _currentGameState = state; }
    static void SetMode(GameMode mode) { _currentGameMode = mode; }
};

struct TankSpec {
    explicit TankSpec(int id) : id(id) {}
    TankSpec& Name(std::string v) { return name = std::move(v), *this; }
    TankSpec& AI(bool v) { return isAI = v, *this; }
    TankSpec& Team(int v) { return team = v, *this; }
    TankSpec& Index(int v) { return index = v, *this; }
    TankSpec& Weapon(int v) { return weapon = v, *this; }
    TankSpec& Perks(std::string v) { return perks = std::move(v), *this; }

    int id;
    std::string name = "cat";
    bool isAI = false;
    int team = 0;
    int index = 0;
    int weapon = 0;
    std::string perks;
};

inline rooms::Value CreationData(const TankSpec& s) {
    return rooms::Value(rooms::ValueArray{rooms::Value(s.id), rooms::Value(s.name),
                                          rooms::Value(s.isAI), rooms::Value(s.team),
                                          rooms::Value(s.index), rooms::Value(s.weapon),
                                          rooms::Value(0), rooms::Value(0), rooms::Value(s.perks)});
}

class TankFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    TankFixture() {
        TankMatchState::Set(GameState::WAIT);
        TankMatchState::SetMode(GameMode::TEAM_MATCH);
        ViewManager::currentView = VIEW::GameView;
        MatchPlayerData::ClearAll();
        DataManager::ResetForTests();
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        GameManager::playerTeamID = 0;
        GameManager::waitFrame = 0;
        FireButton::isTapped = false;
        FireButton::isAutoAim = false;
        FireButton::hitTag.clear();
        SoundManager::ResetForTests();
        Vibration::ResetForTests();

        EXPECT_TRUE(GameContent::Setup(AssetDirectory::Get()));
        engine::GameObject* common = engine::GameObject::Create("CommonObjects");
        views = common->AddComponent<ViewManager>();
        game = common->AddComponent<GameManager>();
        network = common->AddComponent<NetworkManager>();

        engine::GameObject* camera = engine::GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();

        engine::GameObject* ground = engine::GameObject::Create("ground");
        ground->tag = "Ground";
        ground->transform()->SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider>()->SetSize({40.0f, 1.0f, 40.0f});

        engine::GameObject* canvas = engine::UiFactory::CreateCanvas("Canvas");
        engine::UiFactory::CreateElement("userUI", canvas->transform());
    }

    ~TankFixture() override {
        Tank::onLobbyChat.Clear();
        Tank::onResultEmotion.Clear();
        Tank::onTutorialEnemyDead.Clear();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    // Steps until the condition holds; false after maxFrames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            engine.Step(kFrame);
        return done();
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    void GoOnline() {
        network->client().SetOfflineMode(true);
        network->connect();
        ASSERT_TRUE(StepUntil([&] { return network->client().InRoom(); }));
    }

    // The local player's tank (or, with isAI, a bot of the room), created through the room.
    Tank* SpawnOwned(const TankSpec& spec) {
        const bool sent =
            spec.isAI ? NetworkObjects::InstantiateRoomObject("Tank", {}, {}, CreationData(spec))
                      : NetworkObjects::Instantiate("Tank", {}, {}, CreationData(spec));
        EXPECT_TRUE(sent);
        EXPECT_TRUE(StepUntil([&] { return Tank::FindById(spec.id) != nullptr; }));
        return Tank::FindById(spec.id);
    }

    // Another client's tank as this client holds it: not ours, body riding on the tank.
    Tank* SpawnRemote(const TankSpec& spec) {
        engine::GameObject* object =
            engine::Object::Instantiate(engine::Resources::Load<engine::Template>("Tank"));
        EXPECT_NE(object, nullptr);
        if (object == nullptr)
            return nullptr;
        Tank* tank = object->GetComponent<Tank>();
        EXPECT_TRUE(tank->Init(CreationData(spec), false));
        return tank;
    }

    // Puts a tank and its body at a place, facing +z.
    static void Place(Tank* tank, engine::Vector3 position) {
        tank->transform()->SetPositionAndRotation(position, engine::Quaternion::identity);
        if (engine::Transform* body = tank->entitiy())
            body->SetPositionAndRotation(position, engine::Quaternion::identity);
    }

    static engine::GameObject* Block(const std::string& layer, engine::Vector3 at,
                                     engine::Vector3 size, bool trigger = false) {
        engine::GameObject* block = engine::GameObject::Create(layer + "Block");
        block->SetLayer(engine::LayerMask::NameToLayer(layer));
        block->transform()->SetPosition(at);
        auto* box = block->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        return block;
    }

    engine::LogCapture capture;
    engine::Engine engine;
    ViewManager* views = nullptr;
    GameManager* game = nullptr;
    NetworkManager* network = nullptr;
};

}  // namespace zephurra::test
