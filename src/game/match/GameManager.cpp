#include "game/match/GameManager.h"

#include <fmt/format.h>

#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "services/rooms/client/Client.h"

namespace zephurra {
namespace {

bool RoomHolds(const rooms::RoomState& room, const char* key, std::int64_t value) {
    const auto it = room.properties.find(key);
    if (it == room.properties.end())
        return false;
    const std::int64_t* held = it->second.AsInt();
    return held != nullptr && *held == value;
}

rooms::Client* MasterClient() {
    NetworkManager* network = NetworkManager::instance();
    if (network == nullptr || !network->client().IsMasterClient())
        return nullptr;
    return &network->client();
}

}  // namespace

void GameManager::Reset() {
    _prevGameState = GameState::NONE;
    _currentGameState = GameState::WAIT;
    stateChanging = false;
    waitEndFlag = false;
    CancelInvoke();

    localScore0 = 0;
    localScore1 = 0;
    SendScores();

    checkFoodEnd = false;
    foodTimerDuration = FOOD_TIME_LIMIT;
    rooms::Client* master = MasterClient();
    if (master != nullptr &&
        RoomHolds(master->Room(), "C0", static_cast<std::int64_t>(GameMode::FOOD_BRAWL))) {
        rooms::ValueMap food;
        for (std::int32_t slot = 0; slot < MAX_FOOD; ++slot)
            food.emplace(fmt::format("f{}", slot), rooms::Value("0"));
        master->SetRoomProperties(food);
    }

    MatchPlayerData::ClearAll();
}

void GameManager::SendScores() {
    rooms::Client* master = MasterClient();
    if (master == nullptr)
        return;
    if (RoomHolds(master->Room(), "s0", localScore0) &&
        RoomHolds(master->Room(), "s1", localScore1))
        return;
    roomScore0 = localScore0;
    roomScore1 = localScore1;
    master->SetRoomProperties(
        {{"s0", rooms::Value(localScore0)}, {"s1", rooms::Value(localScore1)}});
}

}  // namespace zephurra
