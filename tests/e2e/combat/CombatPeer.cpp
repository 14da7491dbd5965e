// zephurra-combat-peer: one game client of the combat tests, in a process of its own (the match
// code keeps process-wide state, so one process is one client). It joins a friend room on a
// room server, steps frames of 1/30 s paced to --frame-ms of real time (so the clients of a
// test advance at about the same rate), and takes commands on stdin, one a line. Each command
// is answered by one line on stdout: "ok ..." or "error ...". Awaiting commands answer once
// their condition holds on a frame (or "error timeout").
//
//   tank ID NAME ISAI TEAM INDEX WEAPON   creates a tank (a bot only on the master)
//   roster ID:TEAM:INDEX:ISAI:NAME ...     the roster records, in seat order
//   playing                                the match state PLAYING
//   place X Z                              moves the local player's tank there, facing +z
//   tap-tank ID | tap-world X Y Z          a finger's quick tap on that place on screen
//   kill ID                                taps that tank whenever a shot is loaded, until dead
//   await-tanks N | await-pos ID X Z | await-hp ID HP | await-dead ID | await-prop KEY VALUE |
//   await-crates N
//   state                                  one line: tanks, roster, battle log, crates, score
//   quit

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/BattleHarness.h"
#include "battle/PeerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/bots/AI.h"
#include "game/match/MatchPlayerData.h"
#include "game/match/NetworkManager.h"
#include "game/network/NetworkObjects.h"
#include "game/network/NetworkView.h"
#include "game/tank/Tank.h"
#include "game/ui/GameView.h"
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

std::vector<std::int64_t> CrateViews() {
    std::vector<std::int64_t> crates;
    if (zephurra::NetworkSession* session = zephurra::NetworkObjects::Session()) {
        for (zephurra::NetworkView* view : session->Views()) {
            if (view->templateName() == "Crate")
                crates.push_back(view->viewID());
        }
    }
    return crates;
}

// Everything the tests compare between clients, on one line.
std::string StateLine() {
    std::vector<Tank*> tanks = Tank::tankList;
    std::sort(tanks.begin(), tanks.end(), [](Tank* a, Tank* b) { return a->ID < b->ID; });
    std::string line = "tanks=";
    for (Tank* t : tanks)
        line +=
            std::to_string(t->ID) + ":" + Fixed(t->currentHP) + ":" + (t->isDead ? "1" : "0") + ",";
    line += " roster=";
    for (const auto& r : zephurra::MatchPlayerData::matchPlayersList)
        line += std::to_string(r->playerID) + ":" + std::to_string(r->kill) + ":" +
                std::to_string(r->death) + ":" + std::to_string(r->assist) + ",";
    line += " crates=";
    for (std::int64_t id : CrateViews())
        line += std::to_string(id) + ",";
    line += " log=";
    if (zephurra::GameView* view = zephurra::GameView::instance()) {
        for (const std::string& entry : view->logList)
            line += entry + "|";
    }
    line += " score=";
    const rooms::ValueMap& room = zephurra::NetworkManager::instance()->client().Room().properties;
    for (const char* key : {"s0", "s1"}) {
        const auto it = room.find(key);
        const std::int64_t* v = it != room.end() ? it->second.AsInt() : nullptr;
        line += (v != nullptr ? std::to_string(*v) : std::string("-")) + ":";
    }
    return line;
}

class Peer {
  public:
    explicit Peer(BattleHarness& harness) : harness_(harness) {}

    // False once "quit" arrived.
    bool Handle(const std::string& line);
    // Runs after every frame: the finger, the pending wait.
    void AfterFrame();

  private:
    struct Wait {
        std::function<bool()> done;
        std::function<std::string()> answer;
        Clock::time_point deadline;
    };

    void Await(std::function<bool()> done, std::function<std::string()> answer = {}) {
        wait_ = Wait{std::move(done), std::move(answer), Clock::now() + std::chrono::seconds(20)};
    }
    bool Tap(engine::Vector3 world);

    BattleHarness& harness_;
    std::optional<Wait> wait_;
    std::optional<engine::Vector2> finger_;
    int killTarget_ = 0;
    bool killing_ = false;
    float lastTap_ = -10;
};

bool Peer::Tap(engine::Vector3 world) {
    engine::Camera* camera = engine::Camera::main();
    engine::EventSystem* events = engine::EventSystem::current();
    if (camera == nullptr || events == nullptr || finger_)
        return false;
    const engine::Vector3 screen = camera->WorldToScreenPoint(world);
    if (screen.z <= 0)
        return false;
    finger_ = engine::Vector2{screen.x, screen.y};
    events->PointerDown(*finger_, 3);
    lastTap_ = engine::Time::time();
    return true;
}

void Peer::AfterFrame() {
    // A tap lifts in the frame after it pressed.
    if (finger_) {
        engine::EventSystem::current()->PointerUp(*finger_, 3);
        finger_.reset();
    } else if (killing_) {
        Tank* self = nullptr;
        for (Tank* t : Tank::tankList)
            self = t->isPlayer ? t : self;
        Tank* target = Tank::FindById(killTarget_);
        if (self != nullptr && target != nullptr && !target->isDead &&
            self->bulletLoadValue >= self->bulletUnit && engine::Time::time() - lastTap_ > 0.35f)
            Tap(target->entityPosition());
    }
    if (wait_) {
        if (wait_->done()) {
            Reply("ok" + (wait_->answer ? " " + wait_->answer() : std::string()));
            wait_.reset();
            killing_ = false;
        } else if (Clock::now() > wait_->deadline) {
            Reply("error timeout " + StateLine());
            wait_.reset();
            killing_ = false;
        }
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
    if (command == "tank") {
        TankSpec s;
        int isAI = 0;
        in >> s.id >> s.name >> isAI >> s.team >> s.indexInTeam >> s.weaponID;
        s.isAI = isAI != 0;
        Reply(harness_.CreateTank(s) ? "ok" : "error not created");
    } else if (command == "roster") {
        std::vector<TankSpec> seats;
        std::string item;
        while (in >> item) {
            TankSpec s;
            int isAI = 0;
            char name[64] = {};
            if (std::sscanf(item.c_str(), "%d:%d:%d:%d:%63s", &s.id, &s.team, &s.indexInTeam, &isAI,
                            name) == 5) {
                s.isAI = isAI != 0;
                s.name = name;
                seats.push_back(s);
            }
        }
        BattleHarness::AddRoster(seats, static_cast<int>(zephurra::NetworkObjects::LocalActor()));
        Reply("ok " + std::to_string(seats.size()));
    } else if (command == "playing") {
        // The room's bot stands by: the shots of these tests are the players' own.
        for (Tank* tank : Tank::tankList) {
            if (zephurra::AI* driver = tank->isAI ? tank->GetComponent<zephurra::AI>() : nullptr)
                driver->SetEnabled(false);
        }
        BattleHarness::SetPlaying();
        Reply("ok");
    } else if (command == "place") {
        float x = 0, z = 0;
        in >> x >> z;
        Tank* self = nullptr;
        for (Tank* t : Tank::tankList)
            self = t->isPlayer ? t : self;
        if (self == nullptr) {
            Reply("error no player tank");
            return true;
        }
        const engine::Vector3 at{x, self->transform()->position().y, z};
        self->transform()->SetPositionAndRotation(at, engine::Quaternion::identity);
        Reply("ok");
    } else if (command == "tap-tank") {
        int id = 0;
        in >> id;
        Tank* target = Tank::FindById(id);
        Reply(target != nullptr && Tap(target->entityPosition()) ? "ok" : "error cannot tap");
    } else if (command == "tap-world") {
        engine::Vector3 p;
        in >> p.x >> p.y >> p.z;
        Reply(Tap(p) ? "ok" : "error cannot tap");
    } else if (command == "kill") {
        in >> killTarget_;
        killing_ = true;
        const int id = killTarget_;
        Await([id] { return Tank::FindById(id) != nullptr && Tank::FindById(id)->isDead; },
              StateLine);
    } else if (command == "await-tanks") {
        std::size_t n = 0;
        in >> n;
        Await([n] { return Tank::tankList.size() == n; }, StateLine);
    } else if (command == "await-pos") {
        int id = 0;
        float x = 0, z = 0;
        in >> id >> x >> z;
        Await([=] {
            Tank* t = Tank::FindById(id);
            if (t == nullptr)
                return false;
            const engine::Vector3 p = t->entityPosition();
            return std::hypot(p.x - x, p.z - z) < 0.05f;
        });
    } else if (command == "await-hp") {
        int id = 0;
        float hp = 0;
        in >> id >> hp;
        Await(
            [=] {
                Tank* t = Tank::FindById(id);
                return t != nullptr && std::abs(t->currentHP - hp) < 0.01f;
            },
            StateLine);
    } else if (command == "await-dead") {
        int id = 0;
        in >> id;
        Await([id] { return Tank::FindById(id) != nullptr && Tank::FindById(id)->isDead; },
              StateLine);
    } else if (command == "await-prop") {
        std::string key;
        std::int64_t value = 0;
        in >> key >> value;
        Await(
            [key, value] {
                const rooms::ValueMap& room =
                    zephurra::NetworkManager::instance()->client().Room().properties;
                const auto it = room.find(key);
                return it != room.end() && it->second.AsInt() != nullptr &&
                       *it->second.AsInt() == value;
            },
            StateLine);
    } else if (command == "await-crates") {
        std::size_t n = 0;
        in >> n;
        Await([n] { return CrateViews().size() == n; }, StateLine);
    } else if (command == "state") {
        Reply("ok " + StateLine());
    } else {
        Reply("error unknown command " + command);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return zephurra::test::RunPeerProgram(
        argc, argv, "One game client of the combat tests, driven by commands on stdin",
        [](BattleHarness& harness) {
            auto peer = std::make_shared<Peer>(harness);
            return zephurra::test::PeerHandlers{
                [peer](const std::string& command) { return peer->Handle(command); },
                [peer] { peer->AfterFrame(); }};
        });
}
