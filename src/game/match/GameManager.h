#pragma once
// GameManager: the match flow of the current room. This class grows with the match flow; for
// now it holds the state, the mode and the friend-room phase the connection code needs, the
// team-match scoring, the food of the food brawl (placing, pick-up, drop, the mirror of the
// room's food keys) and a Reset that covers the parts that exist (state and scores, delayed
// calls, food, the roster). The rest of the match flow joins it as it is built.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/match/FriendMatchPhase.h"
#include "game/match/GameMode.h"
#include "game/match/GameState.h"
#include "game/match/SingletonComponent.h"
#include "services/rooms/client/Signal.h"
#include "services/rooms/protocol/Value.h"

namespace rooms {
class Client;
}

namespace zephurra {

class Food;
class NetworkManager;
class TreeBend;

class GameManager : public SingletonComponent<GameManager> {
  public:
    static constexpr const char* StateKey = "C1";
    static constexpr std::int32_t MAX_FOOD = 19;
    static constexpr float FOOD_TIME_LIMIT = 14.0f;
    // Respawn wait of a dead tank, seconds.
    static constexpr float RESPAWN_DELAY = 4.0f;
    // Team-match length, seconds.
    static constexpr float TIME_LIMIT = 120.0f;
    // Seconds between two cans of a food brawl.
    static constexpr float FOOD_SPAWN_INTERVAL = 6.0f;

    static GameState currenGameState() { return _currentGameState; }
    static GameMode currentGameMode() { return _currentGameMode; }
    // For tests and tools that run match code without a room.
    static void SetGameStateForTests(GameState state) { _currentGameState = state; }
    static void SetGameModeForTests(GameMode mode) { _currentGameMode = mode; }

    static inline FriendMatchPhase friendMatch = FriendMatchPhase::NO;
    // The password typed for a friend room.
    static inline std::string friendMatchRoomName;
    // The local player's team and actor number, set when the teams are settled.
    static inline int playerTeamID = 0;
    static inline int playerID = 0;
    // Lag allowance from the pings, read by the tanks' delay queues.
    static inline float waitSec = 0.0f;
    static inline int waitFrame = 0;

    // The drop offsets, one per food slot, added to a dying tank's position.
    static const std::array<engine::Vector3, MAX_FOOD> foodPosList;

    // Real time since start-up when this client entered PLAYING.
    float game_start_time = 0.0f;
    // True on the master between writing a new state and seeing it arrive.
    bool stateChanging = false;
    bool waitEndFlag = false;
    std::int32_t localScore0 = 0;
    std::int32_t localScore1 = 0;
    std::int32_t roomScore0 = 0;
    std::int32_t roomScore1 = 0;
    bool checkFoodEnd = false;
    float foodTimerDuration = FOOD_TIME_LIMIT;

    // Food: the can object of each slot on this client, created on first sight.
    std::map<int, engine::Ref<Food>> foodDic;
    // The master still has slots to fill.
    bool spawnFoodFlag = true;
    // Where cans may be placed: "Default", "Food", "MapObj", "HiddenWall".
    int layerMask = 0;
    std::string foodTemplate = "Food";
    engine::Ref<TreeBend> treeBend;

    void Init() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Back to the lobby state after a match or a disconnect. Nothing is written to the room
    // but what the master must correct (scores, food keys).
    void Reset();

    // A kill in a team match, for the scoring side (every client).
    void AddScore(int TeamID);

    // The reaction to a change of room properties (every client).
    void OnRoomPropertiesChanged(const rooms::ValueMap& propertiesThatChanged);

    // The master's per-frame spawning of a running food brawl.
    void CheckSpawnFood();
    // Ground near a point, as position text; the point itself when no ground is found.
    std::string PlaceFood(engine::Vector3 ogirinalPoint);
    // "x,y,z" with two decimals each and "." as the decimal point.
    static std::string Vector2String(engine::Vector3 vec);
    // Mirrors the changed food keys (every client).
    void CheckFoodProp(const rooms::ValueMap& propertiesThatChanged);
    void CreateFood(int foodID, engine::Vector3 pos);
    // Both local scores from the carriers of the room's food keys, then sends them.
    void UpdateFoodScore();
    // A pick-up reported by a can on the master.
    void UpdateFood(int foodID, int tankID, int teamID);
    // A dead or departed tank's cans go back to the ground (master, PLAYING only).
    void DropFood(int tankID, int teamID, engine::Vector3 tankPos);
    // Feeds the bush shader the current tanks, one frame from now.
    void UpdateTreeBend();

  protected:
    static inline GameState _currentGameState = GameState::WAIT;
    static inline GameState _prevGameState = GameState::NONE;
    static inline GameMode _currentGameMode = GameMode::FOOD_BRAWL;

  private:
    // On the master only: publishes the local scores when the room holds others.
    void SendScores();
    NetworkManager* Network();
    // The room client when this client is the master of a room, else nullptr.
    rooms::Client* MasterClient();
    // The room's properties, or nullptr outside a room.
    const rooms::ValueMap* RoomProperties();
    void ResetFood();
    engine::Routine TreeBendAfterAFrame();

    engine::Ref<NetworkManager> network_;
    rooms::SignalHandlerId propertiesHandler_ = 0;
};

}  // namespace zephurra
