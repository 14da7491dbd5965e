#pragma once
// BattleHarness: one game client in a fight on a stage, headless on the manual clock. It owns
// the engine, mounts the assets with the game's layers and content types, loads the stage,
// makes the common objects (view, match and network managers), puts the room client online
// (a real room server, a friend room by name, so several clients meet) or offline (a local
// room of its own), places the stage's breakables as the master, creates tanks by networked
// instantiation of "Tank" with their nine creation values, sets the match to PLAYING and steps
// frames of 1/30 s. It counts the tank messages that reach this client.
//
// The match code keeps process-wide state (the tank list, the match state, the roster), so one
// process holds one harness at a time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/match/GameMode.h"
#include "services/rooms/client/Signal.h"
#include "services/rooms/protocol/Value.h"

namespace zephurra {
class GameManager;
class NetworkManager;
class Tank;
class ViewManager;
}  // namespace zephurra

namespace rooms {
class Client;
}

namespace zephurra::test {

// One participant as the match core creates its tank.
struct TankSpec {
    int id = 0;
    std::string name;
    bool isAI = false;
    int team = 0;
    int indexInTeam = 0;
    int weaponID = 0;
    int catID = 1;
    int decoID = 0;
    std::string perks;

    // The nine creation values, in the order the tank reads them.
    rooms::Value CreationData() const;
};

// Tank messages that reached this client, by kind.
struct BattleTally {
    int fires = 0;
    int damages = 0;
    int deaths = 0;
    int spawns = 0;
};

class BattleHarness {
  public:
    struct Options {
        // Empty: the game's asset folder (AssetDirectory).
        std::filesystem::path assetsDir;
        std::string stage = "stage1";
        // "host:port" of a room server; empty plays offline.
        std::string roomsAddress;
        std::string playerId = "pilot";
        // Clients that give the same name meet in one room.
        std::string roomName = "battle";
        GameMode mode = GameMode::TEAM_MATCH;
        // Portrait phone pixels.
        int screenWidth = 720;
        int screenHeight = 1280;
    };

    static constexpr float kFrameSeconds = 1.0f / 30.0f;

    explicit BattleHarness(Options options);
    ~BattleHarness();
    BattleHarness(const BattleHarness&) = delete;
    BattleHarness& operator=(const BattleHarness&) = delete;

    // Content, stage, managers, room. False with a reason when any of it fails.
    bool Start(std::string& error);

    // A human's tank is owned by this client; a bot's (isAI) by the room, so only the master
    // may create it. The tank exists once the room has answered (WaitForTank).
    bool CreateTank(const TankSpec& spec);
    Tank* WaitForTank(int id, int timeoutMs = 5000);
    // The roster records every client keeps, in seat order, and the local player's id and team,
    // as seating leaves them; the local player is localId.
    static void AddRoster(const std::vector<TankSpec>& seats, int localId);
    // Sets the match state as the room's state change would.
    static void SetPlaying();

    void Step();
    void StepFrames(int frames);
    // Steps (sleeping 1 ms of real time between frames while online, so the server answers)
    // until done() holds; false on the real-time limit.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);

    engine::Engine& engine() { return engine_; }
    NetworkManager& network() { return *network_; }
    rooms::Client& client();
    bool online() const { return !options_.roomsAddress.empty(); }
    const Options& options() const { return options_; }
    const BattleTally& tally() const { return tally_; }
    // Tanks of this client, in creation order.
    static const std::vector<Tank*>& Tanks();

  private:
    bool LoadStage(std::string& error);
    // The battle screen's touch controls: the fire control over the battlefield, the stick with
    // its attack zone, the label layer "Canvas/userUI" and the event system.
    bool EnterRoom(std::string& error);

    Options options_;
    engine::Engine engine_;
    ViewManager* views_ = nullptr;
    GameManager* game_ = nullptr;
    NetworkManager* network_ = nullptr;
    BattleTally tally_;
    rooms::SignalScope reports_;
};

}  // namespace zephurra::test
