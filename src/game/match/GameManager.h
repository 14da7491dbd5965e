#pragma once
// GameManager: the match flow of the current room. All clients run the same code; the master
// alone decides transitions and writes the shared values (state, scores, seating list, food)
// into the room's properties, and every client reacts to the change reports. It also brings
// the participants into being (stage, own tank, seating, bots, replacements for leavers), keeps
// the member list and the lag allowance, and runs the food of the food brawl.
//
// The code is split by what it holds: GameManager.cpp (states, timers, scores, master role,
// pause, back key, overlay), GameManagerParticipants.cpp (stage, tanks, seating, members) and
// GameManagerFood.cpp (the cans and their room keys).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/match/FriendMatchPhase.h"
#include "game/match/GameMode.h"
#include "game/match/GameState.h"
#include "game/match/SingletonComponent.h"
#include "game/ui/VIEW.h"
#include "services/rooms/client/RoomPlayer.h"
#include "services/rooms/client/Signal.h"
#include "services/rooms/protocol/Value.h"

namespace rooms {
class Client;
}

namespace engine {
class Text;
}

namespace zephurra {

class Food;
class NetworkManager;
class Tank;
class TreeBend;

// "WAIT", "TEAM_MATCH", "NO", ...: the names the analytics events carry.
const char* GameStateName(GameState state);
const char* GameModeName(GameMode mode);
const char* FriendMatchPhaseName(FriendMatchPhase phase);

class GameManager : public SingletonComponent<GameManager> {
  public:
    static constexpr const char* StateKey = "C1";
    static constexpr std::int32_t MAX_FOOD = 19;
    static constexpr float FOOD_TIME_LIMIT = 14.0f;
    // The shortest food end timer; each restart takes 2 s off until this.
    static constexpr float FOOD_TIME_MIN = 6.0f;
    // Cans a team must hold for the food end timer to run.
    static constexpr std::int32_t FOOD_END_COUNT = 10;
    // Respawn wait of a dead tank, seconds.
    static constexpr float RESPAWN_DELAY = 4.0f;
    // Team-match length, seconds.
    static constexpr float TIME_LIMIT = 120.0f;
    // Seconds between two cans of a food brawl.
    static constexpr float FOOD_SPAWN_INTERVAL = 6.0f;
    static constexpr float COUNTDOWN_SECONDS = 3.0f;
    // From END to the result screen.
    static constexpr float RESULT_DELAY = 2.0f;
    // Background time-outs: the master must hand over quickly, the others may linger.
    static constexpr double MASTER_BACKGROUND_TIMEOUT = 3.0;
    static constexpr double BACKGROUND_TIMEOUT = 10.0;
    // Seats of a match; humans first in seating order, bots in the rest.
    static constexpr int SEATS = 6;
    // Where the debug overlay draws, from the screen's top left.
    static constexpr engine::Rect DEBUG_AREA{500.0f, 100.0f, 250.0f, 300.0f};
    // The virtual button the device's back key (the escape key) presses.
    static constexpr const char* BACK_BUTTON = "Escape";
    static constexpr const char* HOME_SCENE = "emptyScene";

    static GameState currenGameState() { return _currentGameState; }
    static GameMode currentGameMode() { return _currentGameMode; }
    // For tests and tools that run match code without the room's match flow: the state is the
    // caller's from then on. The flow stops following the room (no stage load or tank on
    // entering, no state from "C1", no seating, no bots, no master state steps) until
    // roomFlow is set again; food, scores and their room keys still work.
    static void SetGameStateForTests(GameState state) {
        _currentGameState = state;
        roomFlow = false;
    }
    static void SetGameModeForTests(GameMode mode) { _currentGameMode = mode; }
    static inline bool roomFlow = true;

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
    // The lobby's Start: the master starts with the players present.
    bool waitEndFlag = false;
    std::int32_t localScore0 = 0;
    std::int32_t localScore1 = 0;
    std::int32_t roomScore0 = 0;
    std::int32_t roomScore1 = 0;
    bool checkFoodEnd = false;
    float foodTimerDuration = FOOD_TIME_LIMIT;
    // One line per member of the room: name, ping and actor number.
    std::string memberStr;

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
    void OnApplicationPause(bool paused) override;

    // --- match flow
    // Advances one step at a time (WAIT and NONE always); false when refused. The master
    // writes the state to the room; every client sets it locally.
    bool changeState(GameState newState);
    // The reaction to a change of room properties (every client).
    void OnRoomPropertiesChanged(const rooms::ValueMap& propertiesThatChanged);
    // A kill in a team match, for the scoring side (every client).
    void AddScore(int TeamID);
    // Whether a bot's side is about to win, so it keeps its lead.
    bool IsAlmostWin(const Tank* myTank) const;
    // Back to the lobby state after a match or a disconnect. Nothing is written to the room
    // but what the master must correct (scores, food keys).
    void Reset();
    // True when the master role was handed to the player with the lowest published ping.
    bool changeMaster(bool excludeCurrentMaster);
    void ChangeBackgroundTimeout();
    void OnMasterClientSwitched(std::int64_t newMaster);

    // Buttons.
    void OnClickStart();
    void OnClickContinue();
    void OnClickExit();

    // The debug overlay's text: the state, the members, the lag allowance, master, ping.
    std::string DebugText();

    // --- participants
    void createTank(int tankID, const std::string& nickName, bool isAI, int teamID, int indexInTeam,
                    int catID, int weaponID, int decoID, const std::string& perks);
    // Seats the listed players in two teams and the bots in the free seats (every client).
    void updateTeam();
    // False (and sent home) when the room's seating list does not name this client.
    bool IsGameMember();
    const rooms::RoomPlayer* FindPlayer(std::int64_t id);
    // memberStr, waitSec and waitFrame from the room's members, then the lobby's list.
    void UpdateMemberList();
    // "C2": the mean of the ratings, halves to the even neighbour.
    static std::int32_t MeanRating(const std::vector<float>& ratings);
    // Frames of 1/30 s in the allowance, plus one.
    static int WaitFrameFor(float seconds);

    void OnJoinedRoom();
    void OnPlayerEntered(const rooms::RoomPlayer& player);
    void OnPlayerLeft(const rooms::RoomPlayer& player);
    void OnLeftRoom();
    void OnDisconnected();

    // --- food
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
    // States and timers.
    void MasterUpdate();
    void OnStateEntered(GameState state, bool seat);
    void OnScoresChanged();
    void OnEndCountdown();
    void ShowResult();
    void OnMatchEnd();
    // On the master only: publishes the local scores when the room holds others.
    void SendScores();
    void BackKey();
    void UpdateDebugOverlay();

    // Screens of other parts, each behind one small function.
    void ShowView(VIEW view);
    void ShowResultScreen();
    void RefreshLobbyMembers();
    void ClearLobbyMembers();
    bool HideOpenWindow();
    void UpdateCameraFov();

    // Participants.
    engine::Routine LoadStage();
    void SpawnStageBreakables(int stageID);
    void CreateLocalTank();
    // What a replacement bot takes over from the human who left: seat, name, looks and perks.
    struct Leaver {
        int id = 0;
        std::string name;
        int catID = 0;
        int weaponID = 0;
        int decoID = 0;
        std::string perks;
    };
    Leaver LeaverOf(const rooms::RoomPlayer& player);
    void ReplaceLeaver(const Leaver& leaver);
    // A master that leaves is reported gone before its successor is named: its seat waits here
    // for the client that becomes master.
    std::vector<Leaver> leftMasters_;

    // Food.
    void ResetFood();
    engine::Routine TreeBendAfterAFrame();

    // The room service.
    NetworkManager* Network();
    rooms::Client* RoomClient();
    // The room client when this client is the master of a room, else nullptr.
    rooms::Client* MasterClient();
    // The room's properties, or nullptr outside a room.
    const rooms::ValueMap* RoomProperties();
    bool InRoom();
    void Listen();

    engine::Ref<NetworkManager> network_;
    // Removes this manager's handlers from the room client's reports.
    std::vector<std::function<void()>> unlisten_;
    engine::Ref<engine::Text> debugText_;
};

}  // namespace zephurra
