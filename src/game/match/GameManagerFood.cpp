// GameManager: the cans of the food brawl. The master places them one by one, hands them out
// and drops them, and publishes each slot under its room key "f0" .. "f18"; every client
// mirrors the cans from those keys and counts the scores from their carriers.
#include <cmath>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/common/SoundManager.h"
#include "game/match/Food.h"
#include "game/match/GameManager.h"
#include "game/match/RoomValues.h"
#include "game/match/TreeBend.h"
#include "game/tank/Tank.h"
#include "services/rooms/client/Client.h"

namespace zephurra {
namespace {

// Each attempt widens the search, so more attempts mean a larger area as well as more tries.
constexpr int kPlaceAttempts = 30;
constexpr float kProbeHeight = 10.0f;
constexpr float kProbeRadius = 0.3f;
// The sweep is one unit longer than the probe's height. For a point at y 0 the sphere's centre
// travels from 10 down to -1, so ground slightly below the point is still found.
constexpr float kProbeDistance = 11.0f;

std::string FoodKey(int slot) {
    return "f" + std::to_string(slot);
}

// The parts are views into the caller's text and must not outlive it. Empty parts are kept: "1,,2"
// gives three parts and an empty text gives one.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is huge, and substr cuts it to the rest of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// The carrier named by a food value: a single non-zero integer; 0 for any other shape.
int CarrierOf(const rooms::Value& value) {
    const std::string* text = value.AsString();
    if (text == nullptr || text->find(',') != std::string::npos)
        return 0;
    // Bots have negative ids, so the sign says nothing here; only 0 means that nobody carries the
    // can.
    return RoomValues::ParseInt(*text).value_or(0);
}

}  // namespace

// Indexed by slot and not by the order of dropping, so two cans of one tank start from different
// points. The offsets reach further out with higher slots, up to about 1.43 units for slot 18.
const std::array<engine::Vector3, GameManager::MAX_FOOD> GameManager::foodPosList = {{
    {0.0f, 0.0f, 0.0f},       {0.549f, 0.0f, 0.389f},   {-0.537f, 0.0f, -0.431f},
    {0.375f, 0.0f, -0.466f},  {-0.426f, 0.0f, 0.452f},  {0.119f, 0.0f, 0.725f},
    {-0.126f, 0.0f, -0.811f}, {0.861f, 0.0f, -0.096f},  {-0.832f, 0.0f, 0.013f},
    {0.706f, 0.0f, 0.957f},   {-0.684f, 0.0f, -0.989f}, {-0.984f, 0.0f, 0.563f},
    {0.958f, 0.0f, -0.663f},  {1.128f, 0.0f, 0.401f},   {-1.089f, 0.0f, -0.566f},
    {-0.383f, 0.0f, 1.036f},  {0.376f, 0.0f, -1.069f},  {0.177f, 0.0f, 1.336f},
    {-0.177f, 0.0f, -1.421f},
}};

// Every client destroys its own cans, but only the master of a food brawl rewrites the room keys.
void GameManager::ResetFood() {
    for (auto& [slot, food] : foodDic) {
        if (Food* can = food.get())
            Destroy(can->gameObject());
    }
    // The map's size is the next slot to fill, so emptying it makes CheckSpawnFood begin at slot 0
    // again.
    foodDic.clear();
    spawnFoodFlag = true;
    checkFoodEnd = false;
    foodTimerDuration = FOOD_TIME_LIMIT;
    rooms::Client* master = MasterClient();
    if (master != nullptr && RoomValues::Holds(master->Room().properties, "C0",
                                               static_cast<std::int64_t>(GameMode::FOOD_BRAWL))) {
        // Keys left from an earlier match would still name carriers and be counted as scores. "0"
        // is neither a position nor a carrier, so CheckFoodProp creates and hands out nothing for
        // it.
        rooms::ValueMap food;
        for (std::int32_t slot = 0; slot < MAX_FOOD; ++slot)
            food.emplace(FoodKey(slot), rooms::Value("0"));
        master->SetRoomProperties(food);
    }
}

void GameManager::CheckSpawnFood() {
    rooms::Client* master = MasterClient();
    if (!spawnFoodFlag || master == nullptr)
        return;
    const float elapsed = engine::Time::realtimeSinceStartup() - game_start_time;
    // Rounding up allows the first can right after the start: 0.1 s gives 1, 13 s gives 3. The
    // lower bound keeps a negative time from being converted to an unsigned number.
    const auto allowed =
        static_cast<std::size_t>(std::max(0.0f, std::ceil(elapsed / FOOD_SPAWN_INTERVAL)));
    // Slots are filled from 0 without gaps, so the number of known cans is also the index of the
    // next one. A client that takes over as master can go on from the cans it mirrored.
    const std::size_t count = foodDic.size();
    if (count >= allowed || count >= static_cast<std::size_t>(MAX_FOOD))
        return;
    // With 18 cans known, this call places the nineteenth and last, in slot 18.
    if (count + 1 == static_cast<std::size_t>(MAX_FOOD))
        spawnFoodFlag = false;
    const engine::Vector3 origin{engine::Random::Range(-1.0f, 1.0f), 0.0f,
                                 engine::Random::Range(-1.0f, 1.0f)};
    // Our own report of this write creates the can at once, so the count grows before the
    // next frame and every slot is used once.
    master->SetRoomProperties(
        {{FoodKey(static_cast<int>(count)), rooms::Value(PlaceFood(origin))}});
}

std::string GameManager::PlaceFood(engine::Vector3 ogirinalPoint) {
    for (int i = 0; i < kPlaceAttempts; ++i) {
        // The first try is exactly above the point. The spread then grows by 0.05 per try, to 1.45
        // units each way on the last.
        const float a = static_cast<float>(i) / 20.0f;
        const engine::Vector3 probe =
            ogirinalPoint + engine::Vector3{engine::Random::Range(-a, a), kProbeHeight,
                                            engine::Random::Range(-a, a)};
        engine::RaycastHit hit;
        // Only the first thing hit counts. If it is not tagged as ground, for instance an obstacle
        // standing on it, the try fails and the next one looks a little further out.
        if (engine::Physics::SphereCast(probe, kProbeRadius, engine::Vector3::down, hit,
                                        kProbeDistance, layerMask) &&
            hit.collider != nullptr && hit.collider->CompareTag("Ground"))
            return Vector2String(hit.point);
    }
    // The caller always gets a usable position, even if no try found ground.
    return Vector2String(ogirinalPoint);
}

// The two commas are the separators CheckFoodProp splits at, so the numbers themselves must not
// contain any. {1.234, 0, -0.5} becomes "1.23,0.00,-0.50".
std::string GameManager::Vector2String(engine::Vector3 vec) {
    // fmt ignores the locale unless asked, so the decimal point is always ".".
    return fmt::format("{:.2f},{:.2f},{:.2f}", vec.x, vec.y, vec.z);
}

// The shape of a value tells its meaning: three parts are a can lying at that position, one part
// is the id of its carrier.
void GameManager::CheckFoodProp(const rooms::ValueMap& propertiesThatChanged) {
    bool anyChanged = false;
    bool playerPickedUp = false;
    for (int slot = 0; slot < MAX_FOOD; ++slot) {
        const auto it = propertiesThatChanged.find(FoodKey(slot));
        if (it == propertiesThatChanged.end())
            continue;
        // Set before the value is examined, so that a reset to "0" also leads to a new count.
        anyChanged = true;
        const std::string* text = it->second.AsString();
        if (text == nullptr)
            continue;
        const std::vector<std::string_view> parts = SplitAtCommas(*text);
        if (parts.size() == 3) {
            const auto x = RoomValues::ParseFloat(parts[0]);
            const auto y = RoomValues::ParseFloat(parts[1]);
            const auto z = RoomValues::ParseFloat(parts[2]);
            if (x && y && z)
                CreateFood(slot, {*x, *y, *z});
        } else if (parts.size() == 1) {
            const int tankID = CarrierOf(it->second);
            Tank* tank = tankID != 0 ? Tank::FindById(tankID) : nullptr;
            // A carrier without a tank on this client leaves the can as it was.
            if (tank == nullptr)
                continue;
            const auto food = foodDic.find(slot);
            // The can may not exist here, but the tank is still told of its pick-up.
            if (food != foodDic.end() && food->second)
                food->second->UpdateOwner(tank->ID);
            tank->UpdateFood(true);
            if (tank->ID == playerID)
                playerPickedUp = true;
        }
    }
    // One count after the loop covers all slots of the report, and likewise one sound however many
    // cans the local player got.
    if (anyChanged)
        UpdateFoodScore();
    if (playerPickedUp)
        SoundManager::Play(SoundType::can);
}

void GameManager::CreateFood(int foodID, engine::Vector3 pos) {
    auto it = foodDic.find(foodID);
    // A slot keeps its can object for the whole match; a dropped can is moved, not created anew.
    // An entry whose object is gone is replaced.
    if (it == foodDic.end() || !it->second) {
        const auto food = engine::Resources::Load<engine::Template>(foodTemplate);
        engine::GameObject* object =
            food ? engine::Object::Instantiate(food, pos, engine::Quaternion::identity) : nullptr;
        Food* can = object != nullptr ? object->GetComponent<Food>() : nullptr;
        if (can == nullptr) {
            engine::Log::Errorf("CreateFood: no food template \"{}\"", foodTemplate);
            return;
        }
        can->Init(foodID);
        it = foodDic.insert_or_assign(foodID, engine::Ref<Food>(can)).first;
    }
    Food* can = it->second.get();
    can->transform()->SetPosition(pos);
    // Owner 0 marks the can as free again.
    can->UpdateOwner(0);
}

void GameManager::UpdateFoodScore() {
    // The scores are counted afresh from the room's keys, never added to, so repeated calls or
    // reports cannot count a can twice.
    localScore0 = 0;
    localScore1 = 0;
    if (const rooms::ValueMap* room = RoomProperties()) {
        for (int slot = 0; slot < MAX_FOOD; ++slot) {
            const auto it = room->find(FoodKey(slot));
            if (it == room->end())
                continue;
            const int tankID = CarrierOf(it->second);
            const Tank* tank = tankID != 0 ? Tank::FindById(tankID) : nullptr;
            if (tank == nullptr)
                continue;
            if (tank->teamID == 0)
                ++localScore0;
            else
                ++localScore1;
        }
    }
    SendScores();
}

void GameManager::UpdateFood(int foodID, int tankID, int teamID) {
    (void)teamID;  // the carrier's team is read from the tank list when scoring
    const auto it = foodDic.find(foodID);
    rooms::Client* master = MasterClient();
    if (it == foodDic.end() || master == nullptr)
        return;
    // Hidden at once on the master, without waiting for the report of the write below. The owner
    // and the tank are updated by CheckFoodProp when that report arrives.
    if (Food* can = it->second.get())
        can->gameObject()->SetActive(false);
    master->SetRoomProperties({{FoodKey(foodID), rooms::Value(std::to_string(tankID))}});
    UpdateFoodScore();
}

void GameManager::DropFood(int tankID, int teamID, engine::Vector3 tankPos) {
    (void)teamID;
    rooms::Client* master = MasterClient();
    if (master == nullptr || _currentGameState != GameState::PLAYING)
        return;
    const rooms::ValueMap& room = master->Room().properties;
    // The new values are collected first and written once, so the room's properties are not
    // changed while they are being read, and all cans fall in one report.
    rooms::ValueMap dropped;
    for (int slot = 0; slot < MAX_FOOD; ++slot) {
        const auto it = room.find(FoodKey(slot));
        // Lying cans yield carrier 0, so a tank id of 0 would match every one of them without the
        // extra test.
        if (it != room.end() && tankID != 0 && CarrierOf(it->second) == tankID)
            dropped.emplace(FoodKey(slot), rooms::Value(PlaceFood(tankPos + foodPosList[slot])));
    }
    if (!dropped.empty())
        master->SetRoomProperties(dropped);
    UpdateFoodScore();
}

void GameManager::UpdateTreeBend() {
    StartCoroutine(TreeBendAfterAFrame());
}

engine::Routine GameManager::TreeBendAfterAFrame() {
    co_await engine::NextFrame{};
    // Looked up after the wait, since the object may have gone during that frame. The tank list is
    // read then too, with the changes made in the meantime.
    if (TreeBend* bend = treeBend.get())
        bend->Init(Tank::tankList);
}

}  // namespace zephurra
