// Food of the food brawl on the master of an offline room: spawning, placing, the mirror of the
// food keys, pick-up, drop, the scores from the carriers, and the stage objects (bush feed,
// explosion).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Shader.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GameLayers.h"
#include "game/common/SoundManager.h"
#include "game/match/Explosion.h"
#include "game/match/Food.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/match/TreeBend.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/tank/TankEntity.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra {
void RegisterMatchContentTypes();
}

namespace zephurra::test {
namespace {

// Keeps empty parts and returns one part more than there are commas. A position such as
// "1.00,0.50,2.00" gives three parts, a carrier's id only one, so the size tells the two kinds of
// food value apart.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Every test starts in a joined offline room in the playing state of a food brawl. Tests drive it
// by writing room properties or calling the GameManager, then read the result from the room, from
// the cans on this client and from the recorded property changes.
class FoodTest : public ::testing::Test {
  protected:
    FoodTest() {
        // Stores, sounds, player data and the game state are static and outlive a test, so they
        // are reset before any object that may read them is created.
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        SoundManager::ResetForTests();
        MatchPlayerData::ClearAll();
        GameManager::SetGameStateForTests(GameState::PLAYING);
        GameManager::SetGameModeForTests(GameMode::FOOD_BRAWL);
        GameManager::playerID = 0;
        NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
        // A fixed seed makes random choices, such as where food appears, the same in every run.
        engine::Random::InitState(11);
        GameLayers::Apply();
        RegisterMatchContentTypes();
        engine::ContentLibrary::Mount(AssetDirectory::Get());

        engine::GameObject* common = engine::GameObject::Create("CommonObjects");
        common->AddComponent<TreeBend>();
        common->AddComponent<ViewManager>();
        game = common->AddComponent<GameManager>();
        network = common->AddComponent<NetworkManager>();
        network->SetRoomCredentials("player-a", "");
        network->localMinuteSource = [] { return 17; };
        // Offline mode has to be on before connect is called.
        network->client().SetOfflineMode(true);
        network->connect();
        // Joining takes some frames. The limit of 100 steps turns a failed join into the assertion
        // in SetUp instead of an endless loop.
        for (int i = 0; i < 100 && !network->client().InRoom(); ++i)
            Step();
        game->spawnFoodFlag = false;  // tests place their own cans unless they spawn
        // Recording begins only after the join, so changes made while entering the room are not in
        // the list.
        changes.clear();
        network->client().onRoomPropertiesChanged.Add(
            [this](const rooms::ValueMap& changed) { changes.push_back(changed); });
    }

    // A fatal failure here skips the test body, which an assertion in the constructor could not
    // do.
    void SetUp() override { ASSERT_TRUE(network->client().InRoom()); }

    void Step() { engine.Step(1.0f / 30.0f); }
    void Write(const rooms::ValueMap& values) { network->client().SetRoomProperties(values); }
    // Gives texts and whole numbers in the same form, so a score stored as a number compares equal
    // to "1". A key that was never written reads "(none)", which differs from a cleared slot's
    // "0".
    std::string Room(const std::string& key) const {
        const auto& props = network->client().Room().properties;
        const auto it = props.find(key);
        if (it == props.end())
            return "(none)";
        if (const std::string* text = it->second.AsString())
            return *text;
        if (const std::int64_t* number = it->second.AsInt())
            return std::to_string(*number);
        return "(other)";
    }

    // A flat field tagged "Ground" with its top at y = height.
    void AddGround(float height = 0.0f) {
        engine::GameObject* ground = engine::GameObject::Create("ground");
        ground->tag = "Ground";
        // The box is 1 high and centred on its object, so the object sits half a unit below the
        // wanted top: a height of 0.25 puts it at y = -0.25.
        ground->transform()->SetPosition({0.0f, height - 0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider>()->SetSize({40.0f, 1.0f, 40.0f});
    }

    // A bare tank without body or collider, enough for lookups by id and for counting food by
    // team.
    Tank* MakeTank(int id, int team) {
        engine::GameObject* object = engine::GameObject::Create("Tank" + std::to_string(id));
        Tank* tank = object->AddComponent<Tank>();
        tank->ID = id;
        tank->teamID = team;
        return tank;
    }

    // The can this client holds for a slot, or null if it has none. A carried can stays in the
    // dictionary and is merely inactive, so a result that is not null does not mean the can lies
    // on the field.
    Food* Can(int slot) const {
        const auto it = game->foodDic.find(slot);
        return it == game->foodDic.end() ? nullptr : it->second.get();
    }

    // Declared before the engine, so it is built first and destroyed last and also catches what
    // the engine logs while starting up and shutting down.
    engine::LogCapture capture;
    engine::Engine engine;
    GameManager* game = nullptr;
    NetworkManager* network = nullptr;
    std::vector<rooms::ValueMap> changes;
};

TEST_F(FoodTest, TheMasterPlacesACanAtTheStartAndOneMoreEverySixSecondsUpToNineteen) {
    AddGround();
    game->spawnFoodFlag = true;
    game->game_start_time = engine::Time::realtimeSinceStartup();
    // The target counts from the start of the match, not from the previous call, so the times
    // below can be read as points on one clock.
    const auto runTo = [&](float seconds) {
        while (engine::Time::realtimeSinceStartup() - game->game_start_time < seconds)
            Step();
    };
    EXPECT_TRUE(game->foodDic.empty());
    runTo(0.1f);
    ASSERT_EQ(game->foodDic.size(), 1u);
    const std::vector<std::string> first = Split(Room("f0"));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1], "0.00");  // on the ground
    EXPECT_LE(std::abs(std::stof(first[0])), 1.0f);
    ASSERT_NE(Can(0), nullptr);
    EXPECT_EQ(Can(0)->gameObject()->name, "Food0");
    EXPECT_TRUE(Can(0)->gameObject()->activeSelf());

    // Can n is due at 6 * n seconds, counted from 0. Just before 6 s there is one can, just after
    // it there are two.
    runTo(5.95f);
    EXPECT_EQ(game->foodDic.size(), 1u);
    runTo(6.1f);
    EXPECT_EQ(game->foodDic.size(), 2u);
    EXPECT_EQ(Split(Room("f1")).size(), 3u);

    // At 107.95 s the cans of 0 to 102 s are out, which makes 18. The nineteenth is due at 108 s,
    // goes into slot f18 and switches the spawning off.
    runTo(18.0f * 6.0f - 0.05f);
    EXPECT_EQ(game->foodDic.size(), 18u);
    EXPECT_TRUE(game->spawnFoodFlag);
    runTo(18.0f * 6.0f + 0.1f);
    EXPECT_EQ(game->foodDic.size(), 19u);
    EXPECT_FALSE(game->spawnFoodFlag);
    runTo(130.0f);
    EXPECT_EQ(game->foodDic.size(), 19u);
    EXPECT_EQ(Room("f19"), "(none)");
}

TEST_F(FoodTest, PositionTextHasTwoDecimalsAndAPoint) {
    struct Case {
        engine::Vector3 v;
        const char* text;
    };
    // The values are rounded, not cut: 0.999 becomes 1.00 and -12.004 becomes -12.00. Trailing
    // zeros are kept.
    for (const Case& c : {Case{{1.25f, 0.03f, -3.1f}, "1.25,0.03,-3.10"},
                          Case{{0.0f, 0.0f, 0.0f}, "0.00,0.00,0.00"},
                          Case{{-12.004f, 100.0f, 0.999f}, "-12.00,100.00,1.00"}}) {
        EXPECT_EQ(GameManager::Vector2String(c.v), c.text);
    }
}

TEST_F(FoodTest, PlacingFindsTheGroundBelowOrKeepsThePointWithoutIt) {
    // Without ground the height of the given point survives as 0.50; with it the can drops to the
    // top of the ground at 0.25.
    EXPECT_EQ(game->PlaceFood({1.0f, 0.5f, 2.0f}), "1.00,0.50,2.00");
    AddGround(0.25f);
    EXPECT_EQ(game->PlaceFood({1.0f, 0.5f, 2.0f}), "1.00,0.25,2.00");

    // A block that is not ground in the way of the first probes: the spread walks off it.
    engine::GameObject* block = engine::GameObject::Create("block");
    // The block reaches from y = 0.5 to 1.5 and 0.1 to each side of the point. A result of 0.25
    // below therefore means that the can came to rest on the ground beside it and not on top.
    block->transform()->SetPosition({1.0f, 1.0f, 2.0f});
    block->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 1.0f, 0.2f});
    const std::vector<std::string> placed = Split(game->PlaceFood({1.0f, 0.5f, 2.0f}));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1], "0.25");
    EXPECT_LE(std::abs(std::stof(placed[0]) - 1.0f), 1.45f);
}

TEST_F(FoodTest, PickUpWritesTheCarrierHidesTheCanAndCountsForItsTeam) {
    AddGround();
    Tank* bot = MakeTank(-997, 1);
    MakeTank(5, 0);
    // Writing a position into a food key is what creates the can on this client; no spawn call is
    // needed.
    Write({{"f4", rooms::Value("1.00,0.00,2.00")}, {"f2", rooms::Value("-1.00,0.00,0.00")}});
    ASSERT_NE(Can(4), nullptr);
    EXPECT_EQ(Can(4)->transform()->position(), (engine::Vector3{1.0f, 0.0f, 2.0f}));

    // The slot, the tank's id and its team. The id is negative, so the reader of the food keys has
    // to accept a minus sign as part of a carrier's id.
    game->UpdateFood(4, -997, 1);
    EXPECT_EQ(Room("f4"), "-997");
    EXPECT_FALSE(Can(4)->gameObject()->activeSelf());
    EXPECT_EQ(Can(4)->ownerID(), -997);
    EXPECT_EQ(bot->foodCount, 1);
    // The score follows from who carries cans: one can with a tank of team 1 makes 1 to 0, and
    // both scores are written to the room.
    EXPECT_EQ(game->localScore1, 1);
    EXPECT_EQ(Room("s1"), "1");
    EXPECT_EQ(Room("s0"), "0");

    game->UpdateFood(2, 5, 0);
    EXPECT_EQ(Room("s0"), "1");
    // Not the local player's pick-ups: no sound.
    EXPECT_EQ(SoundManager::PlayCount(SoundType::can), 0);
    // A slot with no can on this client is not handed out.
    game->UpdateFood(9, 5, 0);
    EXPECT_EQ(Room("f9"), "(none)");
}

TEST_F(FoodTest, ATankBodyDrivingIntoACanPicksItUpOnTheMaster) {
    MakeTank(5, 0);
    // Makes tank 5 the local player's tank, on which the sound checked below depends.
    GameManager::playerID = 5;
    Write({{"f0", rooms::Value("0.00,0.00,0.00")}});
    ASSERT_NE(Can(0), nullptr);

    engine::GameObject* body = engine::GameObject::Create("TankEntity");
    body->SetLayer(GameLayers::PlayerTankEntity);
    // The body first spends a step 3 units away from the can, so the contact begins with the move
    // to the centre and is seen as an entry. It is kinematic and goes only where the test puts it.
    body->transform()->SetPosition({3.0f, 0.25f, 0.0f});
    body->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    body->AddComponent<engine::SphereCollider>()->SetTrigger(true);
    body->AddComponent<TankEntity>()->setTank(Tank::FindById(5));
    Step();
    body->transform()->SetPosition({0.0f, 0.25f, 0.0f});
    Step();
    Step();
    EXPECT_EQ(Room("f0"), "5");
    EXPECT_FALSE(Can(0)->gameObject()->activeSelf());
    EXPECT_EQ(SoundManager::PlayCount(SoundType::can), 1);  // the local player's
    EXPECT_EQ(Tank::FindById(5)->foodCount, 1);
}

TEST_F(FoodTest, ADyingTanksCansAreDroppedAroundItInOneChange) {
    AddGround();
    MakeTank(7, 0);
    // Tank 7 carries two cans and tank 8 one, so the drop has to pick out its own slots. The
    // record is cleared afterwards to keep these writes out of the count.
    Write({{"f2", rooms::Value("7")}, {"f7", rooms::Value("7")}, {"f3", rooms::Value("8")}});
    changes.clear();

    game->DropFood(7, 0, {3.0f, 0.0f, 2.0f});
    // Score updates may arrive as changes of their own, so only those that touch the dropped slots
    // are collected. Exactly one with exactly two keys shows that both cans were written together.
    std::vector<rooms::ValueMap> foodChanges;
    for (const rooms::ValueMap& change : changes) {
        if (change.count("f2") != 0 || change.count("f7") != 0)
            foodChanges.push_back(change);
    }
    ASSERT_EQ(foodChanges.size(), 1u);
    const rooms::ValueMap& drop = foodChanges.front();
    ASSERT_EQ(drop.size(), 2u);
    // On open ground the first probe lands: the offsets exactly.
    EXPECT_EQ(*drop.at("f2").AsString(), "2.46,0.00,1.57");
    EXPECT_EQ(*drop.at("f7").AsString(), "3.86,0.00,1.90");
    EXPECT_EQ(Room("f3"), "8");
    ASSERT_NE(Can(2), nullptr);
    EXPECT_TRUE(Can(2)->gameObject()->activeSelf());
    // An owner of 0 means that nobody carries the can.
    EXPECT_EQ(Can(2)->ownerID(), 0);

    // Only while playing.
    Write({{"f2", rooms::Value("7")}});
    // After the end of the match the drop does nothing, and the slot still names its carrier.
    GameManager::SetGameStateForTests(GameState::END);
    game->DropFood(7, 0, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Room("f2"), "7");
}

TEST_F(FoodTest, ValuesOfAnyOtherShapePlaceNothingButStillRecount) {
    MakeTank(5, 0);
    // Tank 5 of team 0 carries the can of slot 1, which makes 1 the right score after each recount
    // below.
    Write({{"f1", rooms::Value("5")}});
    // Too few parts, too many, three parts that are not numbers, a plain word, the cleared value,
    // and the id of a tank that does not exist.
    for (const char* value : {"12.50,0.00", "1,2,3,4", "a,b,c", "abc", "0", "77"}) {
        SCOPED_TRACE(value);
        // A wrong score is planted first. Finding 1 afterwards proves that the recount really ran
        // for this value.
        game->localScore0 = 99;
        Write({{"f3", rooms::Value(value)}});
        EXPECT_EQ(Can(3), nullptr);
        EXPECT_EQ(game->localScore0, 1);  // slot 1 only
    }
    EXPECT_EQ(Tank::FindById(5)->foodCount, 1);
}

TEST_F(FoodTest, ResetDestroysTheCansAndClearsEverySlot) {
    Write({{"f0", rooms::Value("0.00,0.00,0.00")}, {"f1", rooms::Value("1.00,0.00,0.00")}});
    // The Ref does not keep the can alive; it turns false once the can is destroyed, which the
    // test relies on after the step.
    const engine::Ref<Food> can = Can(0);
    ASSERT_TRUE(can);
    game->Reset();
    EXPECT_TRUE(game->foodDic.empty());
    EXPECT_TRUE(game->spawnFoodFlag);
    // The reset writes "0" to the full range of slots, also to those that never held a can, so no
    // old position or carrier stays in the room.
    for (int slot = 0; slot < GameManager::MAX_FOOD; ++slot)
        EXPECT_EQ(Room("f" + std::to_string(slot)), "0") << slot;
    Step();
    EXPECT_FALSE(can);
}

TEST_F(FoodTest, TheCanBobsEveryFrameAndHidesWhileCarried) {
    Write({{"f0", rooms::Value("0.00,0.00,0.00")}});
    Food* can = Can(0);
    ASSERT_NE(can, nullptr);
    Step();  // Start finds "can"
    ASSERT_NE(can->can, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        // The phase is read before the step because the height comes from the old value, which
        // then grows by 0.1. The growth is per frame and not per second, so the speed of the
        // bobbing depends on the frame rate.
        const float f = can->f;
        Step();
        EXPECT_NEAR(can->can->localPosition().y, std::sin(f) * 0.1f, 1e-6f);
        EXPECT_NEAR(can->f, f + 0.1f, 1e-6f);
    }
    // Any carrier hides the whole object, not just its model, and owner 0 shows it again.
    can->UpdateOwner(3);
    EXPECT_FALSE(can->gameObject()->activeSelf());
    can->UpdateOwner(0);
    EXPECT_TRUE(can->gameObject()->activeSelf());
}

TEST_F(FoodTest, TheFoodTemplateIsATriggerCanOnTheFoodLayer) {
    const auto food = engine::Resources::Load<engine::Template>("Food");
    ASSERT_NE(food, nullptr);
    engine::GameObject* object = engine::Object::Instantiate(food);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->layer(), GameLayers::Food);
    ASSERT_NE(object->GetComponent<Food>(), nullptr);
    const auto* trigger = object->GetComponent<engine::SphereCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    const auto* body = object->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    // Food looks for a child of this name at its start and moves it up and down; renaming it in
    // the template would break the bobbing.
    EXPECT_NE(object->transform()->Find("can"), nullptr);
}

TEST_F(FoodTest, BushFeedHasTheFirstSixTanksAndFarAwayForTheRest) {
    Tank* a = MakeTank(1, 0);
    Tank* b = MakeTank(2, 1);
    a->transform()->SetPosition({1.0f, 0.0f, 2.0f});
    b->transform()->SetPosition({-3.0f, 0.5f, 4.0f});
    // Takes in the tanks that exist now. The steps that follow bring their positions to the shader
    // globals.
    game->UpdateTreeBend();
    Step();
    Step();
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_PositionArray"), 6.0f);
    std::vector<engine::Vector4> positions = engine::Shader::GetGlobalVectorArray("_Positions");
    // The array always has six entries. Slots without a tank sit at (100, 100, 100), far from the
    // field, so they bend no bush.
    ASSERT_EQ(positions.size(), 6u);
    EXPECT_EQ(positions[0], (engine::Vector4{1.0f, 0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(positions[1], (engine::Vector4{-3.0f, 0.5f, 4.0f, 0.0f}));
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(positions[i], (engine::Vector4{100.0f, 100.0f, 100.0f, 0.0f})) << i;

    // A destroyed tank's slot goes far away.
    engine::Object::Destroy(b->gameObject());
    Step();
    Step();
    positions = engine::Shader::GetGlobalVectorArray("_Positions");
    // The slot is kept and moved away; the shader's list does not go on showing the last place of
    // a tank that is gone.
    EXPECT_EQ(positions[1], (engine::Vector4{100.0f, 100.0f, 100.0f, 0.0f}));
}

TEST_F(FoodTest, AddScoreCountsKillsOfARunningTeamMatch) {
    GameManager::SetGameModeForTests(GameMode::TEAM_MATCH);
    game->game_start_time = engine::Time::realtimeSinceStartup();
    game->AddScore(0);
    game->AddScore(1);
    game->AddScore(1);
    EXPECT_EQ(Room("s0"), "1");
    EXPECT_EQ(Room("s1"), "2");

    // Past the time limit with the scores apart, kills no longer count; level, the next does.
    game->game_start_time -= GameManager::TIME_LIMIT;
    game->AddScore(0);
    EXPECT_EQ(Room("s0"), "1");
    // Only the local copy is set level, and the room still holds "2" for team 1. The last check of
    // this test relies on that value being unchanged.
    game->roomScore1 = 1;
    game->AddScore(0);
    EXPECT_EQ(Room("s0"), "2");

    GameManager::SetGameStateForTests(GameState::END);
    // Level again, so that nothing but the END state can keep this kill from counting.
    game->roomScore1 = game->roomScore0;
    game->AddScore(1);
    EXPECT_EQ(Room("s1"), "2");
}

TEST_F(FoodTest, AnExplosionRemovesItselfAfterTwoSeconds) {
    // The Ref goes false when the object is destroyed, so it can be tested safely after the effect
    // has removed itself.
    const engine::Ref<engine::GameObject> effect = engine::GameObject::Create("boom");
    effect->AddComponent<Explosion>();
    for (int i = 0; i < 58; ++i)  // 1.93 s
        Step();
    EXPECT_TRUE(effect);
    // Four more steps make 62, or 2.07 s, just past the two seconds.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_FALSE(effect);
}

}  // namespace
}  // namespace zephurra::test
