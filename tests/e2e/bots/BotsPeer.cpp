// zephurra-bots-peer: one game client of the bots' tests, in a process of its own. It joins a
// friend room on a room server, steps frames of 1/30 s paced to --frame-ms of real time, and
// takes commands on stdin, one a line, each answered by one line: "ok ..." or "error ...".
// Awaiting commands answer once their condition holds on a frame (or "error timeout").
//
//   bot ID TEAM INDEX WEAPON     creates a bot of the room (the master only)
//   roster ID:TEAM:INDEX ...     the roster records of bots, in seat order
//   playing                      the match state PLAYING
//   handover ACTOR               makes that player the master
//   await-tanks N | await-master 0|1 | await-kills SECONDS (kills on both sides, in game time)
//   wait SECONDS                 answers after that much game time
//   bot-state ID                 tree=0|1 think=0|1 path=N pos=X,Z body=X,Z kills=A,B
//   quit

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/BattleHarness.h"
#include "battle/PeerLoop.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/bots/AI.h"
#include "game/match/MatchPlayerData.h"
#include "game/network/NetworkObjects.h"
#include "game/tank/Tank.h"
#include "services/rooms/client/Client.h"

namespace {

using zephurra::Tank;
using zephurra::test::BattleHarness;
using zephurra::test::Reply;
using zephurra::test::TankSpec;
using Clock = std::chrono::steady_clock;

std::string Fixed(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Kills of team 0 and of team 1 in the roster.
std::pair<int, int> TeamKills() {
    std::pair<int, int> kills;
    for (const auto& r : zephurra::MatchPlayerData::matchPlayersList)
        (r->teamID == 1 ? kills.second : kills.first) += r->kill;
    return kills;
}

std::string BotState(int id) {
    Tank* tank = Tank::FindById(id);
    if (tank == nullptr)
        return "error no tank " + std::to_string(id);
    auto* driver = tank->GetComponent<zephurra::AI>();
    auto* tree = tank->GetComponent<engine::bt::BehaviorTree>();
    const engine::Vector3 at = tank->transform()->position();
    const engine::Vector3 body = tank->entityPosition();
    const auto [k0, k1] = TeamKills();
    return "ok tree=" + std::string(tree != nullptr && tree->enabled() ? "1" : "0") +
           " think=" + (driver != nullptr && driver->Thinks() ? "1" : "0") +
           " path=" + std::to_string(driver != nullptr ? driver->path.corners.size() : 0) +
           " pos=" + Fixed(at.x) + "," + Fixed(at.z) + " body=" + Fixed(body.x) + "," +
           Fixed(body.z) + " kills=" + std::to_string(k0) + "," + std::to_string(k1);
}

class Peer {
  public:
    explicit Peer(BattleHarness& harness) : harness_(harness) {}
    bool Handle(const std::string& line);
    void AfterFrame();

  private:
    struct Wait {
        std::function<bool()> done;
        std::function<std::string()> answer;
        Clock::time_point deadline;
    };
    void Await(std::function<bool()> done, std::function<std::string()> answer, int seconds) {
        wait_ =
            Wait{std::move(done), std::move(answer), Clock::now() + std::chrono::seconds(seconds)};
    }

    BattleHarness& harness_;
    std::optional<Wait> wait_;
};

void Peer::AfterFrame() {
    if (!wait_)
        return;
    if (wait_->done()) {
        Reply("ok " + wait_->answer());
        wait_.reset();
    } else if (Clock::now() > wait_->deadline) {
        Reply("error timeout " + wait_->answer());
        wait_.reset();
    }
}

bool Peer::Handle(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "quit")
        return false;
    if (wait_) {
        Reply("error busy");
        return true;
    }
    const auto kills = [] {
        const auto [k0, k1] = TeamKills();
        return "kills=" + std::to_string(k0) + "," + std::to_string(k1);
    };
    if (command == "bot") {
        TankSpec s;
        in >> s.id >> s.team >> s.indexInTeam >> s.weaponID;
        s.isAI = true;
        s.name = "bot" + std::to_string(s.id);
        Reply(harness_.CreateTank(s) ? "ok" : "error not created");
    } else if (command == "roster") {
        std::vector<TankSpec> seats;
        std::string item;
        while (in >> item) {
            TankSpec s;
            if (std::sscanf(item.c_str(), "%d:%d:%d", &s.id, &s.team, &s.indexInTeam) == 3) {
                s.isAI = true;
                s.name = "bot" + std::to_string(s.id);
                seats.push_back(s);
            }
        }
        BattleHarness::AddRoster(seats, 0);
        Reply("ok " + std::to_string(seats.size()));
    } else if (command == "playing") {
        BattleHarness::SetPlaying();
        Reply("ok");
    } else if (command == "handover") {
        std::int64_t actor = 0;
        in >> actor;
        Reply(harness_.client().SetMasterClient(actor) ? "ok" : "error refused");
    } else if (command == "await-tanks") {
        std::size_t n = 0;
        in >> n;
        Await([n] { return Tank::tankList.size() == n; },
              [] { return "tanks=" + std::to_string(Tank::tankList.size()); }, 20);
    } else if (command == "await-master") {
        int want = 0;
        in >> want;
        Await([want] { return zephurra::NetworkObjects::IsMasterClient() == (want != 0); },
              [] {
                  return std::string("master=") +
                         (zephurra::NetworkObjects::IsMasterClient() ? "1" : "0");
              },
              20);
    } else if (command == "await-kills") {
        float seconds = 0;
        in >> seconds;
        const float until = engine::Time::realtimeSinceStartup() + seconds;
        Await(
            [until] {
                const auto [k0, k1] = TeamKills();
                return (k0 > 0 && k1 > 0) || engine::Time::realtimeSinceStartup() > until;
            },
            kills, 120);
    } else if (command == "wait") {
        float seconds = 0;
        in >> seconds;
        const float until = engine::Time::realtimeSinceStartup() + seconds;
        Await([until] { return engine::Time::realtimeSinceStartup() >= until; },
              [] { return std::string(); }, 60);
    } else if (command == "bot-state") {
        int id = 0;
        in >> id;
        Reply(BotState(id));
    } else {
        Reply("error unknown command " + command);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return zephurra::test::RunPeerProgram(
        argc, argv, "One game client of the bots' tests, driven by commands on stdin",
        [](BattleHarness& harness) {
            auto peer = std::make_shared<Peer>(harness);
            return zephurra::test::PeerHandlers{
                [peer](const std::string& command) { return peer->Handle(command); },
                [peer] { peer->AfterFrame(); }};
        });
}
