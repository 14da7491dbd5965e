// Shell hits that do damage, in an offline room: which client reports a hit, the spread
// shell's one message per victim and frame, and breakables destroyed through the room.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "TankFixture.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/network/NetworkView.h"
#include "game/tank/Shell0.h"
#include "game/tank/Shell2.h"
#include "game/tank/Shell2child.h"

namespace zephurra::test {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

struct DamageMessage {
    int attacker;
    float damage;
};

class ShellDamageTest : public TankFixture {
  protected:
    // Every "RPCdamage" that reaches the tank on this client.
    std::vector<DamageMessage>* Damages(Tank* tank) {
        auto* list = &received_.emplace_back();
        tank->networkView()->RegisterRpc(
            "RPCdamage",
            [list](const rooms::Value& args) {
                const auto& values = *args.AsArray();
                list->push_back({static_cast<int>(*values[0].AsInt()),
                                 static_cast<float>(*values[1].AsFloat())});
            },
            tank);
        return list;
    }

    // A shell of the tank, made at a point as the fire receiver makes it at the barrel head.
    Shell* FireFrom(Tank* tank, const std::string& templateName, Vector3 from, Vector3 target) {
        GameObject* object =
            engine::Object::Instantiate(engine::Resources::Load<engine::Template>(templateName),
                                        from, Quaternion::LookRotation(target - from));
        Shell* shell = object != nullptr ? object->GetComponent<Shell>() : nullptr;
        EXPECT_NE(shell, nullptr);
        if (shell != nullptr)
            shell->init(tank, tank->teamID, target, tank->wp);
        return shell;
    }

    std::deque<std::vector<DamageMessage>> received_;
};

TEST_F(ShellDamageTest, OnlyTheClientWithHitAuthorityReports) {
    GoOnline();
    const int me = static_cast<int>(NetworkObjects::LocalActor());
    Tank* player = SpawnOwned(TankSpec(me).Team(0));
    Tank* bot = SpawnOwned(TankSpec(-1001).AI(true).Team(1).Index(1));
    Tank* remote = SpawnRemote(TankSpec(me + 5).Team(0).Index(2));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(remote, nullptr);
    Place(player, {0, 0, 0});
    Place(bot, {0, 0, 3});
    Place(remote, {3, 0, 0});
    auto* toBot = Damages(bot);
    auto* toPlayer = Damages(player);

    // The local player's shot: this client owns the shooter.
    engine::Ref<Shell> mine = FireFrom(player, "Shell0", {0, 0.3f, 0.7f}, {0, 0.3f, 3});
    EXPECT_TRUE(mine->hasAuthority());
    EXPECT_EQ(mine->ownerID(), me);
    ASSERT_TRUE(StepUntil([&] { return !mine; }, 30));
    Step(2);
    ASSERT_EQ(toBot->size(), 1u);
    EXPECT_EQ((*toBot)[0].attacker, me);
    EXPECT_FLOAT_EQ((*toBot)[0].damage, player->wp.power);
    EXPECT_FLOAT_EQ(bot->currentHP, bot->maxHP - player->wp.power);

    // Another player's shot: the same flight and hit here, but its own client reports it.
    engine::Ref<Shell> theirs = FireFrom(remote, "Shell0", {3, 0.3f, 0.7f}, {0, 0.3f, 3});
    EXPECT_FALSE(theirs->hasAuthority());
    ASSERT_TRUE(StepUntil([&] { return !theirs; }, 30));
    Step(2);
    EXPECT_EQ(toBot->size(), 1u);

    // A bot's shot: the master reports it, here on the local player's own body.
    engine::Ref<Shell> bots = FireFrom(bot, "Shell0", {0, 0.3f, 2.3f}, {0, 0.3f, 0});
    EXPECT_TRUE(bots->hasAuthority());
    ASSERT_TRUE(StepUntil([&] { return !bots; }, 30));
    Step(2);
    ASSERT_EQ(toPlayer->size(), 1u);
    EXPECT_EQ((*toPlayer)[0].attacker, -1001);
}

TEST_F(ShellDamageTest, PelletsOnOneTankInOneFrameMakeOneMessage) {
    GoOnline();
    const int me = static_cast<int>(NetworkObjects::LocalActor());
    Tank* player = SpawnOwned(TankSpec(me).Team(0).Weapon(2));
    Tank* bot = SpawnOwned(TankSpec(-1002).AI(true).Team(1));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(bot, nullptr);
    Place(player, {0, 0, -5});
    Place(bot, {0, 0, 2});
    auto* toBot = Damages(bot);

    // Three parallel pellets side by side reach the body in the same frame; a fourth,
    // further back, a few frames later.
    engine::Resources::RegisterTemplate("TripleSpread", [] {
        GameObject* root = GameObject::Create("TripleSpread");
        root->AddComponent<Shell2>();
        const Vector3 places[] = {{-0.2f, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}, {0, 0, -1}};
        for (const Vector3& at : places) {
            GameObject* pellet = GameObject::Create("pellet", root->transform());
            pellet->transform()->SetLocalPosition(at);
            pellet->SetLayer(GameLayers::Shell);
            pellet->AddComponent<engine::SphereCollider>()->SetRadius(0.04f);
            pellet->AddComponent<engine::Rigidbody>()->SetKinematic(true);
            pellet->AddComponent<Shell2child>()->hitEffect = "HitEffectSmall";
        }
        return root;
    });
    engine::Ref<Shell> shell = FireFrom(player, "TripleSpread", {0, 0.3f, 0}, {0, 0.3f, 2});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(StepUntil([&] { return !toBot->empty(); }, 20));
    ASSERT_EQ(toBot->size(), 1u);
    EXPECT_EQ((*toBot)[0].attacker, me);
    EXPECT_FLOAT_EQ((*toBot)[0].damage, 3 * player->wp.power);
    ASSERT_TRUE(StepUntil([&] { return toBot->size() > 1; }, 20));
    EXPECT_FLOAT_EQ((*toBot)[1].damage, player->wp.power);
    Step(10);
    EXPECT_EQ(toBot->size(), 2u);

    // The real spread shell from close by: every pellet that hits in a frame is one message.
    toBot->clear();
    engine::Ref<Shell> spread = FireFrom(player, "Shell2", {0, 0.3f, 0.5f}, {0, 0.3f, 2});
    ASSERT_TRUE(StepUntil([&] { return !toBot->empty(); }, 20));
    Step(30);
    float total = 0;
    for (const DamageMessage& m : *toBot)
        total += m.damage;
    EXPECT_LT(toBot->size(), static_cast<std::size_t>(total / player->wp.power));
    EXPECT_FLOAT_EQ(std::fmod(total, player->wp.power), 0.0f);
}

TEST_F(ShellDamageTest, FriendlyPelletsPassAndDoNothing) {
    GoOnline();
    const int me = static_cast<int>(NetworkObjects::LocalActor());
    Tank* player = SpawnOwned(TankSpec(me).Team(0).Weapon(2));
    Tank* mate = SpawnOwned(TankSpec(-1003).AI(true).Team(0).Index(1));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(mate, nullptr);
    Place(player, {0, 0, -5});
    Place(mate, {0, 0, 2});
    auto* toMate = Damages(mate);
    engine::Ref<Shell> spread = FireFrom(player, "Shell2", {0, 0.3f, 0.5f}, {0, 0.3f, 2});
    Step(40);
    EXPECT_TRUE(toMate->empty());
    EXPECT_TRUE(GameObject::Find("HitEffectSmall") == nullptr);
}

TEST_F(ShellDamageTest, TheMasterDestroysABreakableThroughTheRoom) {
    GoOnline();
    ASSERT_TRUE(NetworkObjects::IsMasterClient());
    const int me = static_cast<int>(NetworkObjects::LocalActor());
    Tank* player = SpawnOwned(TankSpec(me).Team(0));
    ASSERT_NE(player, nullptr);
    Place(player, {0, 0, -5});
    ASSERT_TRUE(NetworkObjects::InstantiateRoomObject("Crate", {0, 0.4f, 2}, Quaternion::identity));
    ASSERT_TRUE(StepUntil([] { return GameObject::Find("Crate") != nullptr; }));
    engine::Ref<GameObject> crate = GameObject::Find("Crate");

    engine::Ref<Shell> shell = FireFrom(player, "Shell0", {0, 0.4f, 0}, {0, 0.4f, 4});
    ASSERT_TRUE(StepUntil([&] { return !shell; }, 30));
    ASSERT_TRUE(StepUntil([&] { return !crate; }, 30));
    // The shell stopped at the crate and showed its hit there.
    GameObject* hit = GameObject::Find("HitEffect");
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->transform()->position().z, 1.6f, 0.2f);
}

}  // namespace
}  // namespace zephurra::test
