#pragma once
// One game client's common objects (view, match and network managers, kept across scene loads
// as the start-up keeps them) with the game's content mounted, on the manual clock, and every
// process-wide value of the match code back at its start. The room is either the client's own
// offline room or a real room server, where other players are bare room clients.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/GameContent.h"
#include "game/backend/BackendManager.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/AssetDirectory.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/GameView.h"
#include "game/ui/Stats.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"
#include "rooms/RoomServerProcess.h"
#include "services/rooms/client/Client.h"

namespace zephurra::test {

// Reaches the match flow's protected state, as the match code itself would.
struct Flow : GameManager {
    static void Set(GameState state) { _currentGameState = state; }
    static void SetPrevious(GameState state) { _prevGameState = state; }
    static GameState Previous() { return _prevGameState; }
    static void SetMode(GameMode mode) { _currentGameMode = mode; }
};

// The nine creation values of a tank, in the order the tank reads them.
inline rooms::Value TankData(int id, const std::string& name, bool isAI, int team, int index,
                             int weapon = 0, int cat = 1, int deco = 0,
                             const std::string& perks = "") {
    return rooms::Value(rooms::ValueArray{rooms::Value(id), rooms::Value(name), rooms::Value(isAI),
                                          rooms::Value(team), rooms::Value(index),
                                          rooms::Value(weapon), rooms::Value(cat),
                                          rooms::Value(deco), rooms::Value(perks)});
}

class MatchFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    MatchFixture() {
        NetworkManager::rankRange = 50;
        NetworkManager::searchGameMode = GameMode::TEAM_MATCH;
        NetworkManager::DisconnectMessage.clear();
        GameManager::roomFlow = true;
        GameManager::friendMatch = FriendMatchPhase::NO;
        GameManager::friendMatchRoomName.clear();
        GameManager::playerID = 0;
        GameManager::playerTeamID = 0;
        GameManager::waitSec = 0;
        GameManager::waitFrame = 0;
        Flow::Set(GameState::WAIT);
        Flow::SetPrevious(GameState::NONE);
        Flow::SetMode(GameMode::TEAM_MATCH);
        ViewManager::currentView = VIEW::None;
        Stats::DEBUG = false;
        MatchPlayerData::ClearAll();
        DataManager::ResetForTests();
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        AnalyticsManager::ResetForTests();
        AnalyticsManager::available = true;
        SoundManager::ResetForTests();
        engine::Random::InitState(5);
        // A fresh sign-in: coming back from the background asks for none.
        BackendManager::LoginDateTime = std::chrono::system_clock::now();

        EXPECT_TRUE(GameContent::Setup(AssetDirectory::Get()));
        engine::GameObject* common = engine::GameObject::Create("CommonObjects");
        engine::Object::DontDestroyOnLoad(common);
        views = common->AddComponent<ViewManager>();
        game = common->AddComponent<GameManager>();
        network = common->AddComponent<NetworkManager>();
        network->SetRoomCredentials("player-a", "");
        network->localMinuteSource = [] { return 17; };  // stage 1
        network->pingSource = [] { return 80; };
    }

    ~MatchFixture() override { network->client().Disconnect(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }

    // Steps frames (and services the other clients) until done() holds; false on time-out.
    bool RunUntil(const std::function<bool()>& done, std::vector<rooms::Client*> others = {},
                  int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine.Step(kFrame);
            for (rooms::Client* other : others)
                other->Service();
            if (!client().OfflineMode())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    rooms::Client& client() { return network->client(); }

    // The client's own room, with the stage loaded and the own tank made.
    void EnterOfflineRoom() {
        client().SetOfflineMode(true);
        network->connect();
        ASSERT_TRUE(RunUntil([&] { return client().InRoom() && OwnTank() != nullptr; }));
    }

    Tank* OwnTank() { return Tank::FindById(static_cast<int>(client().LocalActor())); }

    // The battle view, shown (its timers run only while it is).
    GameView* ShowHud() {
        GameView* hud = GameView::instance();
        hud->gameObject()->SetActive(true);
        return hud;
    }

    // Puts the master's match at PLAYING as the countdown's end leaves it.
    void Playing(GameMode mode) {
        Flow::SetMode(mode);
        Flow::Set(GameState::PLAYING);
        Flow::SetPrevious(GameState::PLAYING);
        game->game_start_time = engine::Time::realtimeSinceStartup();
    }

    std::int64_t RoomInt(const std::string& key) {
        const auto& props = client().Room().properties;
        const auto it = props.find(key);
        return it != props.end() && it->second.AsInt() != nullptr ? *it->second.AsInt() : -1;
    }

    engine::LogCapture capture;
    engine::Engine engine;
    ViewManager* views = nullptr;
    GameManager* game = nullptr;
    NetworkManager* network = nullptr;
};

// The fixture with a real room server that the game and bare peers connect to.
class RoomFixture : public MatchFixture {
  protected:
    void SetUp() override {
        server = std::make_unique<rooms::test::RoomServerProcess>(
            std::vector<std::string>{"--dev-auth"});
        ASSERT_TRUE(server->Started());
        network->roomsAddress = "127.0.0.1:" + std::to_string(server->Port());
    }

    void TearDown() override {
        network->client().Disconnect();
        for (auto& peer : peers)
            peer->Disconnect();
    }

    // Another player's bare client on the master server.
    rooms::Client* Peer(const std::string& id) {
        peers.push_back(std::make_unique<rooms::Client>());
        rooms::Client* peer = peers.back().get();
        bool arrived = false;
        peer->onConnectedToMaster.Add([&arrived] { arrived = true; });
        EXPECT_TRUE(
            peer->Connect("127.0.0.1", server->Port(), NetworkManager::SERVER_VERSION, id, ""));
        EXPECT_TRUE(RunUntil([&] { return arrived; }, Others()));
        peer->onConnectedToMaster.Clear();
        return peer;
    }

    std::vector<rooms::Client*> Others() {
        std::vector<rooms::Client*> others;
        for (auto& peer : peers)
            others.push_back(peer.get());
        return others;
    }

    // A room as the game makes it, opened by a peer.
    void Host(rooms::Client& peer, const std::string& name, GameMode mode,
              rooms::ValueMap extra = {}) {
        rooms::RoomOptions o;
        o.maxPlayers = NetworkManager::kMaxPlayers;
        o.customProperties = {{"C0", rooms::Value(static_cast<int>(mode))},
                              {"C1", rooms::Value(0)},
                              {"C2", rooms::Value(1500)},
                              {"sg", rooms::Value(1)},
                              {"s0", rooms::Value(0)},
                              {"s1", rooms::Value(0)}};
        for (auto& [key, value] : extra)
            o.customProperties[key] = value;
        o.lobbyKeys = {"C0", "C1", "C2"};
        o.lobby = NetworkManager::LobbyName();
        ASSERT_TRUE(peer.CreateRoom(name, o, false));
        ASSERT_TRUE(RunUntil([&] { return peer.InRoom(); }, Others()));
    }

    // The game enters a friend room by its password (the peer made "FRIEND" + password).
    void EnterFriendRoom(const std::string& password) {
        GameManager::friendMatch = FriendMatchPhase::ENTER_ROOM;
        GameManager::friendMatchRoomName = password;
        network->connect();
    }

    std::unique_ptr<rooms::test::RoomServerProcess> server;
    std::vector<std::unique_ptr<rooms::Client>> peers;
};

}  // namespace zephurra::test
