/*
 * Plays one battle through the test harness and times it. Seats are drawn from the seed, the tanks
 * are requested and then waited for, bots get a driver and the local player an autopilot, and only
 * then are the roster filled and the match set to playing. The loop after that times nothing but
 * the harness step. Shots and hits are the growth of the harness tally over that loop, while kills
 * are summed from the shared match roster.
 */
#include "CombatBench.h"

#include <chrono>
#include <vector>

#include "FrameTimes.h"
#include "battle/BattleHarness.h"
#include "engine/core/GameObject.h"
#include "engine/core/RandomStream.h"
#include "game/match/MatchPlayerData.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/Autopilot.h"
#include "game/tank/AutopilotDriver.h"
#include "game/tank/Tank.h"

namespace zephurra::bench {
namespace {

using test::BattleHarness;
using test::TankSpec;

// Seats as the match core fills them: alternate teams; three spawn places per team, so a
// crowd shares them as a full room's tanks would.
std::vector<TankSpec> Seats(int tanks, int localActor, std::uint32_t seed) {
    // One stream feeds weapon, cat and decoration in that order, seat after seat, so an extra draw
    // here would change the later seats of a given seed.
    engine::RandomStream random(seed);
    std::vector<TankSpec> seats;
    for (int seat = 0; seat < tanks; ++seat) {
        TankSpec s;
        // Bots get negative ids, which keeps them apart from one another: seat 1 is -999 and seat
        // 255 is -745.
        s.id = seat == 0 ? localActor : seat - 1000;
        s.name = seat == 0 ? "pilot" : "bot" + std::to_string(seat);
        s.isAI = seat != 0;
        s.team = seat % 2;
        s.indexInTeam = (seat / 2) % 3;
        s.weaponID = random.Range(0, 6);
        s.catID = random.Range(1, 15);
        s.decoID = random.Range(0, 13);
        seats.push_back(s);
    }
    return seats;
}

int RosterKills() {
    int kills = 0;
    for (const auto& record : MatchPlayerData::matchPlayersList)
        kills += record->kill;
    return kills;
}

}  // namespace

bool RunCombat(const CombatOptions& options, CombatFigures& figures, std::string& error) {
    BattleHarness::Options setup;
    setup.assetsDir = options.assetsDir;
    setup.stage = options.stage;
    BattleHarness harness(setup);
    if (!harness.Start(error))
        return false;

    const auto localActor = static_cast<int>(NetworkObjects::LocalActor());
    const std::vector<TankSpec> seats = Seats(options.tanks, localActor, options.seed);
    for (const TankSpec& s : seats) {
        if (!harness.CreateTank(s)) {
            error = "cannot create tank " + std::to_string(s.id);
            return false;
        }
    }
    for (const TankSpec& s : seats) {
        Tank* tank = harness.WaitForTank(s.id);
        if (tank == nullptr) {
            error = "tank " + std::to_string(s.id) + " never appeared";
            return false;
        }
        // The negative id wraps in unsigned arithmetic, giving each bot its own seed: seed 1 and
        // id -999 make 6920.
        if (s.isAI)
            tank->gameObject()->AddComponent<AutopilotDriver>(options.seed * 7919u + s.id);
    }
    Autopilot* pilot =
        engine::GameObject::Create("Autopilot")->AddComponent<Autopilot>(options.seed);
    BattleHarness::AddRoster(seats, localActor);
    BattleHarness::SetPlaying();

    const test::BattleTally before = harness.tally();
    // Adding 0.5 rounds to the nearest frame: 0.05 s is 1.5 frames and runs as 2.
    const int frames = static_cast<int>(options.seconds * 30.0 + 0.5);
    FrameTimes times;
    for (int frame = 0; frame < frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        harness.Step();
        const auto end = std::chrono::steady_clock::now();
        times.Add(std::chrono::duration<double, std::micro>(end - start).count());
    }

    figures.frames = frames;
    figures.p50Micros = times.Percentile(50);
    figures.p99Micros = times.Percentile(99);
    figures.maxMicros = times.Max();
    figures.shellsFired = harness.tally().fires - before.fires;
    figures.hits = harness.tally().damages - before.damages;
    figures.kills = RosterKills();
    figures.playerTaps = pilot->taps();
    figures.playerAutoAims = pilot->autoAims();
    return true;
}

}  // namespace zephurra::bench
