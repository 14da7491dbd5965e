// Two and three game clients, each its own process, fighting on stage1 over a real room server
// on loopback. Shots go the way a person's do: a tap on the enemy on screen, through the fire
// control, the tank's fire message, the shell on every client, the hit on the shooter's client.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "rooms/RoomServerProcess.h"

namespace zephurra::test {
namespace {

using rooms::test::RoomServerProcess;

// The value of "key=" in a state line (up to the next space).
std::string Field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "<no " + key + ">";
    const std::size_t start = at + key.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

std::vector<std::string> Split(const std::string& field, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : field) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

// The ids of "id:...," entries.
std::vector<std::string> Ids(const std::string& field) {
    std::vector<std::string> ids;
    for (const std::string& entry : Split(field, ','))
        ids.push_back(entry.substr(0, entry.find(':')));
    return ids;
}

struct Client {
    std::unique_ptr<PeerProcess> process;
    int actor = 0;
    bool master = false;
};

class CombatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<RoomServerProcess>(std::vector<std::string>{"--dev-auth"});
        ASSERT_TRUE(server->Started());
    }

    Client Join(const std::string& player) {
        Client c;
        c.process = std::make_unique<PeerProcess>(
            std::vector<std::string>{"--rooms", "127.0.0.1:" + std::to_string(server->Port()),
                                     "--player", player, "--room", room});
        const std::string ready = c.process->ReadLine();
        std::smatch m;
        const std::regex pattern(R"(ready actor=(\d+) master=([01]))");
        EXPECT_TRUE(std::regex_search(ready, m, pattern)) << player << ": " << ready;
        if (!m.empty()) {
            c.actor = std::stoi(m[1]);
            c.master = m[2] == "1";
        }
        return c;
    }

    static void ExpectOk(Client& c, const std::string& command, std::string* answer = nullptr) {
        const std::string reply = c.process->Ask(command);
        EXPECT_EQ(reply.rfind("ok", 0), 0u) << command << " -> " << reply;
        if (answer != nullptr)
            *answer = reply;
    }

    // A host (master) and a guest on opposite teams, each with its tank, and a bot of the room
    // on the host's team; the roster and the match state as seating would leave them.
    void Seat() {
        host = Join("host");
        guest = Join("guest");
        ASSERT_TRUE(host.master);
        ASSERT_FALSE(guest.master);
        const std::string h = std::to_string(host.actor);
        const std::string g = std::to_string(guest.actor);
        ExpectOk(host, "tank " + h + " host 0 0 0 0");
        ExpectOk(guest, "tank " + g + " guest 0 1 0 0");
        ExpectOk(host, "tank -996 bot 1 0 1 0");
        const std::string roster =
            "roster " + h + ":0:0:0:host " + g + ":1:0:0:guest -996:0:1:1:bot";
        for (Client* c : {&host, &guest}) {
            ExpectOk(*c, "await-tanks 3");
            ExpectOk(*c, roster);
            ExpectOk(*c, "playing");
        }
    }

    // Puts both players' tanks in place and waits until every client shows them there.
    void Place(float hostX, float hostZ, float guestX, float guestZ) {
        const std::string hostAt = std::to_string(hostX) + " " + std::to_string(hostZ);
        const std::string guestAt = std::to_string(guestX) + " " + std::to_string(guestZ);
        ExpectOk(host, "place " + hostAt);
        ExpectOk(guest, "place " + guestAt);
        for (Client* c : {&host, &guest}) {
            ExpectOk(*c, "await-pos " + std::to_string(host.actor) + " " + hostAt);
            ExpectOk(*c, "await-pos " + std::to_string(guest.actor) + " " + guestAt);
        }
    }

    const std::string room = "combat";
    std::unique_ptr<RoomServerProcess> server;
    Client host;
    Client guest;
};

TEST_F(CombatTest, OneShotsRoadFromReleaseToKillLineIsTheSameOnEveryClient) {
    ASSERT_NO_FATAL_FAILURE(Seat());
    const std::string victim = std::to_string(host.actor);
    // Face to face across the open middle lane, 4 apart (weapon 0 reaches 5).
    Place(0, -2, 0, 2);

    // The first hit: 300 of 1500 on every client.
    ExpectOk(guest, "tap-tank " + victim);
    for (Client* c : {&host, &guest})
        ExpectOk(*c, "await-hp " + victim + " 1200");

    // On to the kill; each client's picture at the frame it saw the death.
    std::string atShooter, atVictim;
    ExpectOk(guest, "kill " + victim, &atShooter);
    ExpectOk(host, "await-dead " + victim, &atVictim);

    for (const std::string* state : {&atShooter, &atVictim}) {
        EXPECT_NE(Field(*state, "tanks").find(victim + ":0.00:1,"), std::string::npos) << *state;
        const std::vector<std::string> roster = Split(Field(*state, "roster"), ',');
        EXPECT_EQ(roster,
                  (std::vector<std::string>{victim + ":0:1:0",
                                            std::to_string(guest.actor) + ":1:0:0", "-996:0:0:0"}))
            << *state;
        const std::vector<std::string> log = Split(Field(*state, "log"), '|');
        ASSERT_EQ(log.size(), 1u) << *state;
        EXPECT_NE(log[0].find("guest"), std::string::npos);
        EXPECT_LT(log[0].find("guest"), log[0].find("host"));
    }
    EXPECT_EQ(Field(atShooter, "roster"), Field(atVictim, "roster"));
    EXPECT_EQ(Field(atShooter, "log"), Field(atVictim, "log"));

    // A point for the killer's team, written by the master, on both screens.
    for (Client* c : {&host, &guest})
        ExpectOk(*c, "await-prop s1 1");
}

TEST_F(CombatTest, ALateJoinerSeesEveryTankAndEveryBrokenCrate) {
    ASSERT_NO_FATAL_FAILURE(Seat());
    std::string before;
    ExpectOk(host, "state", &before);
    const std::vector<std::string> crates = Split(Field(before, "crates"), ',');
    ASSERT_EQ(crates.size(), 6u) << before;

    // The guest shoots the crate in front of it; the master breaks it for everyone.
    Place(0, -8, -1, 0.5f);
    ExpectOk(guest, "tap-world -1.6 0.4 -3.2");
    std::string hostAfter, guestAfter;
    ExpectOk(host, "await-crates 5", &hostAfter);
    ExpectOk(guest, "await-crates 5", &guestAfter);
    EXPECT_EQ(Field(hostAfter, "crates"), Field(guestAfter, "crates"));

    Client late = Join("late");
    EXPECT_FALSE(late.master);
    std::string lateState;
    ExpectOk(late, "await-tanks 3", &lateState);
    ExpectOk(host, "state", &hostAfter);
    EXPECT_EQ(Ids(Field(lateState, "tanks")), Ids(Field(hostAfter, "tanks")));
    EXPECT_EQ(Field(lateState, "crates"), Field(hostAfter, "crates"));
    // The broken one is gone, the other five stand.
    EXPECT_EQ(Split(Field(lateState, "crates"), ',').size(), 5u) << lateState;
}

}  // namespace
}  // namespace zephurra::test
