#pragma once
// GameManager: the match flow of the current room. This class grows with the match flow; for
// now it holds the state, the mode and the friend-room phase the connection code needs, and a
// Reset that covers the parts that exist (state and scores, delayed calls, the food keys of the
// room, the roster). Tanks, food objects, the HUD and the views join it as they are built.

#include <cstdint>
#include <string>

#include "game/match/FriendMatchPhase.h"
#include "game/match/GameMode.h"
#include "game/match/GameState.h"
#include "game/match/SingletonComponent.h"

namespace zephurra {

class GameManager : public SingletonComponent<GameManager> {
  public:
    static constexpr const char* StateKey = "C1";
    static constexpr std::int32_t MAX_FOOD = 19;
    static constexpr float FOOD_TIME_LIMIT = 14.0f;

    static GameState currenGameState() { return _currentGameState; }
    static GameMode currentGameMode() { return _currentGameMode; }

    static inline FriendMatchPhase friendMatch = FriendMatchPhase::NO;
    // The password typed for a friend room.
    static inline std::string friendMatchRoomName;

    // True on the master between writing a new state and seeing it arrive.
    bool stateChanging = false;
    bool waitEndFlag = false;
    std::int32_t localScore0 = 0;
    std::int32_t localScore1 = 0;
    std::int32_t roomScore0 = 0;
    std::int32_t roomScore1 = 0;
    bool checkFoodEnd = false;
    float foodTimerDuration = FOOD_TIME_LIMIT;

    // Back to the lobby state after a match or a disconnect. Nothing is written to the room
    // but what the master must correct (scores, food keys).
    void Reset();

  protected:
    static inline GameState _currentGameState = GameState::WAIT;
    static inline GameState _prevGameState = GameState::NONE;
    static inline GameMode _currentGameMode = GameMode::FOOD_BRAWL;

  private:
    // On the master only: publishes the local scores when the room holds others.
    void SendScores();
};

}  // namespace zephurra
