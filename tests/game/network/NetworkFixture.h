#pragma once
// The common objects of the game (view, match and network managers) on an engine with a
// manual clock, with every process-wide value of the match code back at its start value.
// Frames are stepped while real room servers answer; every wait is bounded in real time.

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
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/progression/DataManager.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"
#include "rooms/RoomServerProcess.h"
#include "services/rooms/client/Client.h"

namespace zephurra::test {

using rooms::test::RoomServerProcess;

// Reaches the match flow's protected state, as the match code itself would.
struct MatchState : GameManager {
    static void Set(GameState state) { _currentGameState = state; }
    static GameState Previous() { return _prevGameState; }
    static void SetPrevious(GameState state) { _prevGameState = state; }
};

class NetworkFixture : public ::testing::Test {
  protected:
    NetworkFixture() {
        NetworkManager::rankRange = 50;
        NetworkManager::searchGameMode = GameMode::TEAM_MATCH;
        NetworkManager::DisconnectMessage.clear();
        GameManager::friendMatch = FriendMatchPhase::NO;
        GameManager::friendMatchRoomName.clear();
        MatchState::Set(GameState::WAIT);
        MatchState::SetPrevious(GameState::NONE);
        ViewManager::currentView = VIEW::None;
        MatchPlayerData::ClearAll();
        DataManager::ResetForTests();
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");

        engine::GameObject* common = engine::GameObject::Create("CommonObjects");
        views = common->AddComponent<ViewManager>();
        game = common->AddComponent<GameManager>();
        network = common->AddComponent<NetworkManager>();
        network->SetRoomCredentials("player-a", "");
        network->localMinuteSource = [] { return 17; };
    }

    // Steps frames (and services the extra clients) until done() holds; false on time-out.
    bool RunUntil(const std::function<bool()>& done, std::vector<rooms::Client*> others = {},
                  int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine.Step(1.0f / 30.0f);
            for (rooms::Client* other : others)
                other->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool InRoom() { return network->client().InRoom(); }

    // The logged lines that start with a prefix, in order.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : capture.Lines()) {
            if (line.text.rfind(prefix, 0) == 0)
                found.push_back(line.text);
        }
        return found;
    }

    std::vector<ViewManager::Request> Dialogs() const {
        std::vector<ViewManager::Request> found;
        for (const auto& r : views->requests()) {
            if (r.kind == ViewManager::Request::Kind::MessageDialog)
                found.push_back(r);
        }
        return found;
    }

    engine::LogCapture capture;
    engine::Engine engine;
    ViewManager* views = nullptr;
    GameManager* game = nullptr;
    NetworkManager* network = nullptr;
};

// The fixture with a real room server (any player id accepted) that the game connects to.
class ServerFixture : public NetworkFixture {
  protected:
    void SetUp() override {
        server = std::make_unique<RoomServerProcess>(std::vector<std::string>{"--dev-auth"});
        ASSERT_TRUE(server->Started());
        address = "127.0.0.1:" + std::to_string(server->Port());
        network->roomsAddress = address;
    }

    // A player still connected makes the server's shutdown wait for it.
    void TearDown() override { network->client().Disconnect(); }

    // Another player's bare client, on the master server of the same server.
    std::unique_ptr<rooms::Client> Stranger(const std::string& id) {
        auto other = std::make_unique<rooms::Client>();
        bool arrived = false;
        other->onConnectedToMaster.Add([&arrived] { arrived = true; });
        EXPECT_TRUE(
            other->Connect("127.0.0.1", server->Port(), NetworkManager::SERVER_VERSION, id, ""));
        EXPECT_TRUE(RunUntil([&] { return arrived; }, {other.get()})) << id;
        other->onConnectedToMaster.Clear();
        return other;
    }

    // A room as the game creates it, made by another player.
    static rooms::RoomOptions GameRoom(GameMode mode, int c2, bool visible) {
        rooms::RoomOptions o;
        o.maxPlayers = NetworkManager::kMaxPlayers;
        o.visible = visible;
        o.customProperties = {{"C0", rooms::Value(static_cast<int>(mode))},
                              {"C1", rooms::Value(0)},
                              {"C2", rooms::Value(c2)},
                              {"sg", rooms::Value(1)},
                              {"s0", rooms::Value(0)},
                              {"s1", rooms::Value(0)}};
        o.lobbyKeys = {"C0", "C1", "C2"};
        o.lobby = NetworkManager::LobbyName();
        return o;
    }

    void HostRoom(rooms::Client& host, const std::string& name, const rooms::RoomOptions& options) {
        bool joined = false;
        host.onJoinedRoom.Add([&joined](const rooms::RoomState&) { joined = true; });
        ASSERT_TRUE(host.CreateRoom(name, options, false));
        ASSERT_TRUE(RunUntil([&] { return joined; }, {&host}));
        host.onJoinedRoom.Clear();
    }

    std::unique_ptr<RoomServerProcess> server;
    std::string address;
};

}  // namespace zephurra::test
