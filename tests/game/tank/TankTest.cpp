// The networked tank on the manual clock: damage, death and respawn through the offline room,
// regeneration, firing, target choice and stealth.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>

#include "TankFixture.h"
#include "engine/physics/Physics.h"
#include "game/network/NetworkView.h"
#include "game/tank/Shell.h"
#include "game/ui/GameView.h"

namespace zephurra::test {
namespace {

using engine::Vector3;

// Adds message counting to the fixture. A test takes a counter once its tank exists and reads or
// zeroes it through the returned pointer, so a message sent twice shows up even if the tank
// ignores the second one.
class TankTest : public TankFixture {
  protected:
    // Counts the deliveries of one message to a tank on this client.
    int* CountMessages(Tank* tank, const std::string& method) {
        int* count = &counters_.emplace_back(0);
        // This handler is registered in addition to whatever the tank does with the message: the
        // tests that count deaths still expect the tank to die.
        tank->networkView()->RegisterRpc(
            method, [count](const rooms::Value&) { ++*count; }, tank);
        return count;
    }

    // A deque, because emplace_back leaves the addresses of its existing elements valid. Handlers
    // and tests keep pointers to these ints, and a growing vector could move them.
    std::deque<int> counters_;
};

// Both hits land without a frame between them, so the second one reaches a tank that has no hit
// points left but is not yet marked dead. The hit points drop at once, while isDead needs the
// death message to come back through the room.
TEST_F(TankTest, TwoKillingShotsInOneFrameKillOnceAndTheFirstKillerCounts) {
    GoOnline();
    TankMatchState::Set(GameState::PLAYING);
    const int me = static_cast<int>(NetworkObjects::LocalActor());
    // Attackers 7 and 8 have no tanks here, only match records. The records must exist before the
    // checks below, which read kills and deaths through FindById without a null test.
    for (int id : {me, 7, 8})
        MatchPlayerData::AddPlayerData(id, "p", 0, 0, 0, 0, id == me, false, 0, 0, 1500, 350);
    Tank* tank = SpawnOwned(TankSpec(me));
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(tank->isPlayer);
    int* deaths = CountMessages(tank, "RPCdead");

    tank->RPCdamage(7, 1500);
    tank->RPCdamage(8, 1500);
    EXPECT_EQ(tank->currentHP, 0.0f);
    ASSERT_TRUE(StepUntil([&] { return tank->isDead; }));
    // Extra frames after the death, so that a second announcement, if one were sent, would arrive
    // before the count is read.
    Step(5);
    // The owner (here also the master) announces the death once.
    EXPECT_EQ(*deaths, 1);
    // A late death message naming the other attacker, called directly on the dead tank. It must
    // change neither the kills of 7 and 8 nor the death count and the score.
    tank->RPCdead(8);
    EXPECT_EQ(MatchPlayerData::FindById(7)->kill, 1);
    EXPECT_EQ(MatchPlayerData::FindById(8)->kill, 0);
    EXPECT_EQ(MatchPlayerData::FindById(me)->death, 1);
    EXPECT_FALSE(tank->entity()->gameObject()->activeSelf());
    // A point for the other team.
    EXPECT_EQ(game->localScore1, 1);
}

// A tank starts with 1500 hit points, so two thirds is 1000. One hit of 600 leaves 900 and makes
// its attacker the assistant; 400 leaves 1100 and does not, so a following 200 from another
// attacker (900 left) gives the role to that one.
TEST_F(TankTest, AssistGoesToTheFirstAttackerAtTwoThirdsUnlessHeKills) {
    TankMatchState::Set(GameState::PLAYING);
    for (int id : {5, 7, 8})
        MatchPlayerData::AddPlayerData(id, "p", 0, 0, 0, 0, false, false, 0, 0, 1500, 350);
    Tank* tank = SpawnRemote(TankSpec(5).Team(1));
    ASSERT_NE(tank, nullptr);

    struct Hit {
        int attacker;
        float damage;
    };
    struct Case {
        std::vector<Hit> hits;
        int assistAfterHits;
        int killer;  // 0: no death message
        int assists7;
        int assists8;
    };
    const std::vector<Case> cases = {
        {{{7, 600}}, 7, 0, 0, 0},             // 0.6 of the hit points: assistant
        {{{7, 400}, {8, 200}}, 8, 0, 0, 0},   // 0.73 first: the second attacker
        {{{7, 600}, {8, 300}}, 7, 0, 0, 0},   // a later attacker does not replace it
        {{{7, 600}, {8, 900}}, 7, 8, 1, 0},   // killed by another: the assist counts
        {{{7, 600}, {7, 900}}, 7, 7, 0, 0},   // the assistant is the killer: no assist
        {{{7, 400}, {7, 1100}}, 0, 7, 0, 0},  // above two thirds until the killing shot
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // Set again for each row, so that no row depends on the match state an earlier death left
        // behind.
        TankMatchState::Set(GameState::PLAYING);
        tank->Reset();
        // The assists live in the match records, not in the tank. Without this, the assist that 7
        // earns in the fourth row would still be there in the fifth and sixth, which expect 0.
        for (auto& record : MatchPlayerData::matchPlayersList)
            record->assist = 0;
        for (const Hit& hit : c.hits)
            tank->RPCdamage(hit.attacker, hit.damage);
        EXPECT_EQ(tank->assistAttackerID, c.assistAfterHits);
        // This tank is not owned by the client, so the test delivers the death message itself. The
        // assistant is checked before that, while the hits alone have decided it.
        if (c.killer != 0) {
            // The death message as the owner or the master sends it.
            tank->RPCdead(c.killer);
            EXPECT_TRUE(tank->isDead);
        }
        EXPECT_EQ(MatchPlayerData::FindById(7)->assist, c.assists7);
        EXPECT_EQ(MatchPlayerData::FindById(8)->assist, c.assists8);
    }

    // Regeneration above a third of the hit points forgets the assistant.
    tank->Reset();
    // 1500 - 1100 leaves 400, a rate of about 0.27. At the perkless 3 s wait and 120 points a
    // second, passing 500 takes roughly 3.9 s, well inside the 200 frames (6.7 s) allowed.
    tank->RPCdamage(7, 1100);
    EXPECT_EQ(tank->assistAttackerID, 7);
    ASSERT_TRUE(StepUntil([&] { return tank->getHPrate() > 0.333f; }, 200));
    // One more frame, so the tank has a full update with the rate already above a third before the
    // assistant is checked.
    Step();
    EXPECT_EQ(tank->assistAttackerID, 0);
}

// The perk string "44" shortens the wait after a hit from 3 s to 1.2 s and raises the healing from
// 120 to 192 points a second. Each case uses a new id and its own tank, so no damage or timer
// carries over.
TEST_F(TankTest, RegenerationWaitsAndRestoresByTheRecoveryPerk) {
    TankMatchState::Set(GameState::PLAYING);
    struct Case {
        std::string perks;
        float delay;
        float perSecond;
    };
    int id = 20;
    for (const Case& c : {Case{"", 3.0f, 120.0f}, Case{"44", 1.2f, 192.0f}}) {
        SCOPED_TRACE(c.perks);
        Tank* tank = SpawnRemote(TankSpec(++id).Team(1).Perks(c.perks));
        ASSERT_NE(tank, nullptr);
        Step();
        tank->RPCdamage(7, 600);
        const float hitAt = engine::Time::realtimeSinceStartup();
        // Stops two frames short of the delay, where the 900 points left by the hit must be
        // untouched. For the first case that is 88 frames.
        StepSeconds(c.delay - 2 * kFrame);
        EXPECT_EQ(tank->currentHP, 900.0f);
        StepSeconds(1.0f + 2 * kFrame);
        // Healing time is measured on the clock from the hit. Without perks, 88 + 32 frames make 4
        // s, so 1 s of healing gives 1020; with "44" it gives 1092. Two frames' worth of healing
        // is allowed either way.
        const float healing = engine::Time::realtimeSinceStartup() - hitAt - c.delay;
        EXPECT_NEAR(tank->currentHP, 900.0f + healing * c.perSecond, c.perSecond * 2 * kFrame);
        // Never above full.
        StepSeconds(4.0f);
        // By now 5 s of healing have passed. At 120 a second that just makes up the 600 lost, but
        // at 192 it would be 960, so the second case needs the cap.
        EXPECT_EQ(tank->currentHP, tank->maxHP);
    }
}

// Perk "77" cuts the respawn delay from 4 s to 2 s. The first case creates the local tank; the
// second finds it by its id and only replaces its perks.
TEST_F(TankTest, TheMasterRevivesADeadTankAfterTheRespawnDelayLessThePerk) {
    GoOnline();
    const int me = static_cast<int>(NetworkObjects::LocalActor());
    struct Case {
        std::string perks;
        float delay;
    };
    for (const Case& c : {Case{"", 4.0f}, Case{"77", 2.0f}}) {
        SCOPED_TRACE(c.perks);
        TankMatchState::Set(GameState::PLAYING);
        Tank* tank = Tank::FindById(me);
        if (tank == nullptr)
            tank = SpawnOwned(TankSpec(me).Index(2).Perks(c.perks));
        else
            tank->perks.Deserialize(c.perks);
        ASSERT_NE(tank, nullptr);
        // Away from the spawn point, so the position checks after the death prove that the tank
        // was moved.
        Place(tank, {3.0f, 0.05f, 2.0f});
        tank->RPCdamage(7, 2000);
        ASSERT_TRUE(StepUntil([&] { return tank->isDead; }));
        const float diedAt = tank->deadTime;
        // The view's target time is an absolute clock value, so the time of death is subtracted to
        // get the delay.
        EXPECT_NEAR(GameView::instance()->spawnTargetTime - diedAt, c.delay, 1e-3f);
        // Dead: standing at its spawn point already, out of the physics.
        EXPECT_NEAR(tank->transform()->position().x, 0.8f, 1e-4f);
        EXPECT_NEAR(tank->transform()->position().z, -11.0f, 1e-4f);
        ASSERT_TRUE(StepUntil([&] { return !tank->isDead; }, 200));
        const float revivedAfter = engine::Time::realtimeSinceStartup() - diedAt;
        EXPECT_GE(revivedAfter, c.delay);
        // Three frames of slack, because the revival can only be noticed on a frame boundary and
        // passes through the room.
        EXPECT_LT(revivedAfter, c.delay + 3 * kFrame);
        EXPECT_EQ(tank->currentHP, tank->maxHP);
        EXPECT_TRUE(tank->entity()->gameObject()->activeSelf());
    }
}

TEST_F(TankTest, WeaponThreeFiresABurstOfThreeShells) {
    GoOnline();
    struct Case {
        int weapon;
        std::vector<float> shotTimes;
    };
    for (const Case& c : {Case{0, {0.0f}}, Case{3, {0.0f, 0.15f, 0.3f}}}) {
        SCOPED_TRACE(c.weapon);
        Tank* tank = SpawnOwned(TankSpec(40 + c.weapon).Weapon(c.weapon));
        ASSERT_NE(tank, nullptr);
        Step();
        // Shells already in the scene are recorded first, including any left from the previous
        // case, so that only shells new to this shot are timed.
        std::set<int> seen;
        for (Shell* shell : engine::Object::FindObjectsOfType<Shell>())
            seen.insert(shell->GetInstanceID());
        ASSERT_TRUE(tank->sendFire(tank->entityPosition() + Vector3{0, 0, 3}));
        const float sentAt = engine::Time::realtimeSinceStartup();
        std::vector<float> times;
        for (int frame = 0; frame < 20; ++frame) {
            Step();
            for (Shell* shell : engine::Object::FindObjectsOfType<Shell>()) {
                // insert reports true only for an id not met before, so a shell that flies for
                // several frames is timed once, in the first frame it is seen.
                if (seen.insert(shell->GetInstanceID()).second)
                    times.push_back(engine::Time::realtimeSinceStartup() - sentAt);
            }
        }
        ASSERT_EQ(times.size(), c.shotTimes.size());
        // Times are compared with the first shell, not with the send, which removes the delivery
        // delay. One frame of tolerance is needed: 0.15 s is 4.5 frames, so the second shell can
        // only be seen half a frame off.
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[0], c.shotTimes[i], kFrame + 1e-4f);
    }
}

TEST_F(TankTest, ReleasesCloserThanAQuarterSecondFireOnce) {
    GoOnline();
    TankMatchState::Set(GameState::PLAYING);
    Tank* tank = SpawnOwned(TankSpec(static_cast<int>(NetworkObjects::LocalActor())));
    ASSERT_NE(tank, nullptr);
    int* shots = CountMessages(tank, "RPCfire");
    StepSeconds(1.0f);
    // A quarter second is 7.5 frames. Releases 3 or 6 frames apart (0.1 and 0.2 s) give one shot,
    // and 15 frames (0.5 s) give two.
    struct Case {
        int framesApart;
        int shots;
    };
    // The receiver also stamps the shot, so the gaps stay clear of the delivery's frame.
    for (const Case& c : {Case{3, 1}, Case{6, 1}, Case{15, 2}}) {
        SCOPED_TRACE(c.framesApart);
        StepSeconds(3.0f);  // a full meter, the last shot long ago
        *shots = 0;
        // The tap is written straight into the fire button's shared state, with the target 3 units
        // ahead of the tank; the virtual button then supplies the press and release.
        FireButton::isTapped = true;
        FireButton::isAutoAim = false;
        FireButton::hitTag = "Crate";
        FireButton::hitPoint = tank->entityPosition() + Vector3{0, 0.3f, 3};
        engine::VirtualInput::SetButtonDown("Fire");
        engine::VirtualInput::SetButtonUp("Fire");
        Step(c.framesApart);
        engine::VirtualInput::SetButtonDown("Fire");
        engine::VirtualInput::SetButtonUp("Fire");
        // Gives the last shot's message time to come back through the room before the count is
        // read.
        Step(3);
        EXPECT_EQ(*shots, c.shots);
    }
}

TEST_F(TankTest, EmptyMeterSendsNoShotAndShowsTheNotice) {
    GoOnline();
    Tank* tank = SpawnOwned(TankSpec(static_cast<int>(NetworkObjects::LocalActor())));
    ASSERT_NE(tank, nullptr);
    // No frame passes between these calls, so nothing refills: four shots use up the meter and the
    // fifth is refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tank->sendFire(tank->entityPosition() + Vector3{0, 0, 3}));
    EXPECT_FALSE(tank->sendFire(tank->entityPosition() + Vector3{0, 0, 3}));
    EXPECT_TRUE(GameView::instance()->noAmmoText->activeSelf());
    // One shot's worth comes back in 25 / 18 s.
    StepSeconds(1.5f);
    // 1.5 s is just past the 1.39 s that one shot needs to refill.
    EXPECT_FALSE(GameView::instance()->noAmmoText->activeSelf());
}

// Aiming tests without a room: the tanks are unowned copies and their methods are called directly.
// Each test starts in a running match with one team 0 tank at the origin, facing +z.
class TankAimTest : public TankFixture {
  protected:
    void SetUp() override {
        TankMatchState::Set(GameState::PLAYING);
        me = SpawnRemote(TankSpec(1).Team(0));
        ASSERT_NE(me, nullptr);
        Place(me, origin);
        Step();
    }
    // The ground box is 1 high and centred at -0.5, so its top is at 0 and the tank starts
    // slightly above it.
    static constexpr Vector3 origin{0.0f, 0.05f, 0.0f};
    Tank* me = nullptr;
};

TEST_F(TankAimTest, AGroundTapNearTheOwnTankShootsTheNearestEnemy) {
    Tank* enemy = SpawnRemote(TankSpec(2).Team(1));
    Tank* farEnemy = SpawnRemote(TankSpec(3).Team(1));
    Place(enemy, origin + Vector3{2, 0, 3});
    Place(farEnemy, origin + Vector3{-2, 0, 5});
    Step();
    const Vector3 enemyAim = enemy->entityPosition() + Vector3{0, Tank::BARREL_Y, 0};

    struct Case {
        std::string tag;
        Vector3 tap;
        bool autoAim;
        Vector3 want;
        bool straight;
    };
    // The enemies stand 3.6 and 5.4 units away. A ground tap 0.5 from the tank turns into a shot
    // at the nearer one, while a tap 2 away stays put and is only raised by 0.3. A tap on a tank
    // is kept even at 0.1, and auto-aim ignores the tapped point.
    const std::vector<Case> cases = {
        {"Ground", origin + Vector3{0.5f, 0, 0}, false, enemyAim, false},
        {"Ground", origin + Vector3{0, 0, 2}, false, origin + Vector3{0, 0.3f, 2}, false},
        {"TankEntity", origin + Vector3{0.1f, 0, 0}, false, origin + Vector3{0.1f, 0, 0}, false},
        {"Crate", origin + Vector3{3, 0, 3}, true, enemyAim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        FireButton::hitTag = c.tag;
        FireButton::hitPoint = c.tap;
        FireButton::isAutoAim = c.autoAim;
        EXPECT_EQ(me->adjustTarget(), c.straight);
        EXPECT_EQ(FireButton::hitPoint, c.want);
    }

    // Nobody within 1.2 x range: auto-aim shoots straight ahead to full range.
    Place(enemy, origin + Vector3{0, 0, 7});
    Place(farEnemy, origin + Vector3{0, 0, -7});
    Step();
    // With a range of 5, the search ends at 6 units, and both enemies now stand 7 away.
    FireButton::isAutoAim = true;
    EXPECT_TRUE(me->adjustTarget());
    const Vector3 head = me->barrel()->position();
    EXPECT_NEAR(Vector3::Distance(FireButton::hitPoint, head), me->wp.range, 1e-3f);
    // At least 4.9 of the 5 units must point along +z, the way the tank faces.
    EXPECT_GT(FireButton::hitPoint.z, head.z + 4.9f);
}

// The wall is 1 unit wide at z 1.5 and crosses only the line to the hiding enemy, 3 units ahead.
// The other enemy is farther (3.6) but off to the side. FindEnemy goes by distance alone here;
// CheckLineOfFire then swaps the target.
TEST_F(TankAimTest, AutoAimPassesAWallForAnEnemyInTheOpenUnlessTheShellIsLobbed) {
    Tank* hiding = SpawnRemote(TankSpec(2).Team(1));
    Tank* open = SpawnRemote(TankSpec(3).Team(1));
    Place(hiding, origin + Vector3{0, 0, 3});
    Place(open, origin + Vector3{3.5f, 0, 1});
    Block("MapObj", origin + Vector3{0, 0.5f, 1.5f}, {1.0f, 2.0f, 0.2f});
    Step();
    EXPECT_EQ(me->FindEnemy(nullptr), hiding);
    EXPECT_EQ(me->CheckLineOfFire(hiding), open);
    FireButton::hitTag = "Ground";
    FireButton::isAutoAim = true;
    me->adjustTarget();
    EXPECT_EQ(FireButton::hitPoint, (open->entityPosition() + Vector3{0, Tank::BARREL_Y, 0}));

    // Same team and place as the first tank, so only the weapon differs, and with weapon 1 the
    // wall does not change the target.
    Tank* lobber = SpawnRemote(TankSpec(4).Team(0).Weapon(1));
    Place(lobber, origin);
    Step();
    EXPECT_EQ(lobber->CheckLineOfFire(hiding), hiding);
    // With nobody else to pick, a blocked target is kept.
    Place(open, origin + Vector3{0, 0, -9});
    Step();
    EXPECT_EQ(me->CheckLineOfFire(hiding), hiding);
    EXPECT_EQ(me->CheckLineOfFire(nullptr), nullptr);
}

// Perk "66" raises the range from 5 to 6. The far target is (6, 0, 8) from the barrel, a distance
// of 10, so it is pulled in to (3, 0, 4) or (3.6, 0, 4.8). The near one, about 2.2 away, must come
// back unchanged. Distances count from the barrel, not from the tank's centre.
TEST_F(TankAimTest, TargetsBeyondRangeArePulledBackAlongTheirDirection) {
    Tank* ranged = SpawnRemote(TankSpec(5).Team(0).Perks("66"));
    Place(ranged, origin);
    Step();
    for (Tank* tank : {me, ranged}) {
        const Vector3 head = tank->barrel()->position();
        const float range = tank == me ? 5.0f : 6.0f;
        EXPECT_FLOAT_EQ(tank->wp.range, range);
        const Vector3 far = head + Vector3{6, 0, 8};
        const Vector3 limited = tank->LimitDistance(far);
        EXPECT_NEAR(Vector3::Distance(limited, head), range, 1e-4f);
        EXPECT_EQ((limited - head).normalized(), (far - head).normalized());
        const Vector3 near = head + Vector3{1, 0, 2};
        EXPECT_EQ(tank->LimitDistance(near), near);
    }
}

TEST_F(TankAimTest, ABushHidesAnEnemyUntilItFiresAndForASecondAfter) {
    Tank* enemy = SpawnRemote(TankSpec(2).Team(1));
    Tank* friendly = SpawnRemote(TankSpec(3).Team(0));
    Place(enemy, origin + Vector3{0, 0, 3});
    Place(friendly, origin + Vector3{2, 0, 0});
    // The bushes are triggers, so the tanks can stand inside them.
    Block("Bush", origin + Vector3{0, 0.5f, 3}, {1.5f, 1.5f, 1.5f}, true);
    Block("Bush", origin + Vector3{2, 0.5f, 0}, {1.5f, 1.5f, 1.5f}, true);
    // A tank that has just appeared may not hide for the reveal delay.
    StepSeconds(1.2f);
    ASSERT_TRUE(enemy->isHidden);
    ASSERT_TRUE(friendly->isHidden);
    EXPECT_EQ(me->FindEnemy(nullptr), nullptr);
    // An enemy's body is gone; a friend's is only darker.
    EXPECT_FALSE(enemy->entitiy()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(friendly->entitiy()->GetChild(0)->gameObject()->activeSelf());

    // Called directly, as if the shot message had arrived. The tank is revealed within the call,
    // before any frame runs, and can be targeted again at once.
    enemy->RPCfire(enemy->entityPosition() + Vector3{0, 0.3f, 3});
    EXPECT_FALSE(enemy->isHidden);
    EXPECT_EQ(me->FindEnemy(nullptr), enemy);
    StepSeconds(0.8f);
    EXPECT_FALSE(enemy->isHidden);
    EXPECT_EQ(me->FindEnemy(nullptr), enemy);
    // 0.8 + 0.3 s is past the one second of reveal, and the tank has not left the bush, so it
    // hides again.
    StepSeconds(0.3f);
    EXPECT_TRUE(enemy->isHidden);
    EXPECT_EQ(me->FindEnemy(nullptr), nullptr);
}

TEST_F(TankTest, ALobbyTankOfTeamTwoShowsColourTwoAndCountsAsTeamZero) {
    GoOnline();
    Tank* tank = SpawnOwned(TankSpec(static_cast<int>(NetworkObjects::LocalActor())).Team(2));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->teamID, 0);
    EXPECT_EQ(tank->entity()->currentColorIndex, 2);
    EXPECT_NEAR(tank->transform()->position().z, -11.0f, 1e-4f);
    EXPECT_EQ(tank->gameObject()->name, "TankLocal");
    EXPECT_EQ(tank->entity()->gameObject()->name, "TankEntityLocal");
    EXPECT_EQ(Tank::playerTankTrans.get(), tank->transform());

    // The spawn place follows both values: x 0.8 is what Index(2) gives in the respawn test, and
    // team 1 starts at z 11 where team 0 starts at -11.
    tank->setTeamID(1, 2);
    tank->Reset();
    EXPECT_EQ(tank->teamID, 1);
    EXPECT_EQ(tank->entity()->currentColorIndex, 1);
    EXPECT_NEAR(tank->transform()->position().x, 0.8f, 1e-4f);
    EXPECT_NEAR(tank->transform()->position().z, 11.0f, 1e-4f);
}

// The damage passed in does not matter: 300 and 1 both count as 800. 1500 - 800 leaves 700, and
// perk "22" takes a tenth off, so 720 leaves 780. With no room to answer, the second hit kills
// within the call and no frame is stepped.
TEST_F(TankTest, OfflineInTheTutorialEveryHitDeals800AndTheDeathIsLocal) {
    ViewManager::currentView = VIEW::TutorialView;
    TankMatchState::Set(GameState::WAIT);
    int enemyDeaths = 0;
    // The handler refers to a local of this test; the fixture's destructor clears the event, so
    // the handler does not stay behind for the next test.
    Tank::onTutorialEnemyDead.Add([&] { ++enemyDeaths; });
    Tank* plain = SpawnRemote(TankSpec(2).Team(1));
    Tank* tough = SpawnRemote(TankSpec(3).Team(1).Perks("22"));
    plain->beBombed(1, 300);
    tough->beBombed(1, 300);
    EXPECT_FLOAT_EQ(plain->currentHP, 700.0f);
    EXPECT_FLOAT_EQ(tough->currentHP, 780.0f);
    plain->beBombed(1, 1);
    EXPECT_TRUE(plain->isDead);
    EXPECT_EQ(enemyDeaths, 1);
}

// The five lines sent in the lobby each miss the form in one way: number too high, no number,
// negative, trailing letter, plain text. All go to the chat unchanged.
TEST_F(TankTest, EmotionMessagesAreEmoticonsOnlyForSlashEZeroToFour) {
    Tank* tank = SpawnRemote(TankSpec(9).Name("tama").Team(1));
    std::vector<std::string> chat;
    std::vector<std::pair<int, int>> results;
    Tank::onLobbyChat.Add(
        [&](const std::string& who, const std::string& line) { chat.push_back(who + ":" + line); });
    Tank::onResultEmotion.Add([&](int id, int n) { results.emplace_back(id, n); });
    ViewManager::currentView = VIEW::LobbyView;
    for (const char* line : {"/e5", "/e", "/e-1", "/e2x", "hello"})
        tank->RPCemotion(line);
    // In this state a valid emoticon goes to the result handler as the tank's id and the number,
    // here 9 and 4, and does not appear in the chat.
    TankMatchState::Set(GameState::CONTINUE);
    tank->RPCemotion("/e4");
    EXPECT_EQ(chat, (std::vector<std::string>{"tama:/e5", "tama:/e", "tama:/e-1", "tama:/e2x",
                                              "tama:hello"}));
    EXPECT_EQ(results, (std::vector<std::pair<int, int>>{{9, 4}}));
}

}  // namespace
}  // namespace zephurra::test
