// Bots over a real room server on loopback, each game client its own process: a match of
// bots only that ends with kills on both sides, and a master switch under roaming bots.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "rooms/RoomServerProcess.h"

namespace zephurra::test {
namespace {

using rooms::test::RoomServerProcess;

struct BotState {
    bool tree = false;
    bool think = false;
    int path = 0;
    float x = 0, z = 0, bodyX = 0, bodyZ = 0;
    int kills0 = 0, kills1 = 0;
};

bool Parse(const std::string& line, BotState& s) {
    int tree = 0, think = 0;
    return std::sscanf(line.c_str(), "ok tree=%d think=%d path=%d pos=%f,%f body=%f,%f kills=%d,%d",
                       &tree, &think, &s.path, &s.x, &s.z, &s.bodyX, &s.bodyZ, &s.kills0,
                       &s.kills1) == 9 &&
           ((s.tree = tree != 0), (s.think = think != 0), true);
}

struct Client {
    std::unique_ptr<PeerProcess> process;
    int actor = 0;
    bool master = false;
};

class BotsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server = std::make_unique<RoomServerProcess>(std::vector<std::string>{"--dev-auth"});
        ASSERT_TRUE(server->Started());
    }

    Client Join(const std::string& player, int frameMs) {
        Client c;
        c.process = std::make_unique<PeerProcess>(std::vector<std::string>{
            "--rooms", "127.0.0.1:" + std::to_string(server->Port()), "--player", player, "--room",
            "bots", "--frame-ms", std::to_string(frameMs)});
        const std::string ready = c.process->ReadLine();
        std::smatch m;
        EXPECT_TRUE(std::regex_search(ready, m, std::regex(R"(ready actor=(\d+) master=([01]))")))
            << player << ": " << ready;
        if (!m.empty()) {
            c.actor = std::stoi(m[1]);
            c.master = m[2] == "1";
        }
        return c;
    }

    static std::string Ok(Client& c, const std::string& command) {
        const std::string reply = c.process->Ask(command, 60000);
        EXPECT_EQ(reply.rfind("ok", 0), 0u) << command << " -> " << reply;
        return reply;
    }
    static BotState State(Client& c, int id) {
        BotState s;
        const std::string line = Ok(c, "bot-state " + std::to_string(id));
        EXPECT_TRUE(Parse(line, s)) << line;
        return s;
    }

    std::unique_ptr<RoomServerProcess> server;
};

TEST_F(BotsTest, AMatchOfBotsOnlyEndsWithKillsOnBothSides) {
    Client host = Join("host", 2);
    ASSERT_TRUE(host.master);
    // Six seats, teams alternating, mixed weapons.
    std::string roster = "roster";
    for (int seat = 0; seat < 6; ++seat) {
        const int id = seat - 1000;
        Ok(host, "bot " + std::to_string(id) + " " + std::to_string(seat % 2) + " " +
                     std::to_string(seat / 2) + " " + std::to_string(seat % 6));
        roster += " " + std::to_string(id) + ":" + std::to_string(seat % 2) + ":" +
                  std::to_string(seat / 2);
    }
    Ok(host, "await-tanks 6");
    Ok(host, roster);
    Ok(host, "playing");
    // Two minutes of a team match at most.
    const std::string end = Ok(host, "await-kills 120");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(end, m, std::regex(R"(kills=(\d+),(\d+))"))) << end;
    EXPECT_GT(std::stoi(m[1]), 0) << end;
    EXPECT_GT(std::stoi(m[2]), 0) << end;
}

TEST_F(BotsTest, TheMasterSwitchMovesTheThinkingAndTheBotsCarryOnFromWhereTheyStood) {
    Client host = Join("host", 8);
    Client guest = Join("guest", 8);
    ASSERT_TRUE(host.master);
    ASSERT_FALSE(guest.master);
    // One bot with nobody to fight: it roams.
    Ok(host, "bot -999 1 0 0");
    for (Client* c : {&host, &guest}) {
        Ok(*c, "await-tanks 1");
        Ok(*c, "playing");
    }
    // Let it get going, away from its spawn place (x -0.8, z 11).
    for (int i = 0; i < 50; ++i) {
        const BotState s = State(host, -999);
        if (std::hypot(s.x + 0.8f, s.z - 11.0f) > 1.5f)
            break;
        Ok(host, "wait 0.5");
    }

    // On the master the tree runs; elsewhere it is off, and the body sits on the object that
    // the room keeps in step with the master's, frame after frame.
    const BotState atHost = State(host, -999);
    EXPECT_TRUE(atHost.tree);
    EXPECT_TRUE(atHost.think);
    BotState atGuest = State(guest, -999);
    for (int i = 0; i < 25 && std::hypot(atGuest.x - atHost.x, atGuest.z - atHost.z) > 1.0f; ++i) {
        Ok(guest, "wait 0.2");
        atGuest = State(guest, -999);
    }
    EXPECT_LT(std::hypot(atGuest.x - atHost.x, atGuest.z - atHost.z), 1.0f);
    for (int i = 0; i < 5; ++i) {
        atGuest = State(guest, -999);
        EXPECT_FALSE(atGuest.tree);
        EXPECT_FALSE(atGuest.think);
        EXPECT_EQ(atGuest.path, 0);
        EXPECT_FLOAT_EQ(atGuest.bodyX, atGuest.x);
        EXPECT_FLOAT_EQ(atGuest.bodyZ, atGuest.z);
    }

    Ok(host, "handover " + std::to_string(guest.actor));
    Ok(guest, "await-master 1");
    Ok(host, "await-master 0");
    const BotState oldMaster = State(host, -999);
    const BotState taken = State(guest, -999);
    EXPECT_FALSE(oldMaster.tree);
    EXPECT_FALSE(oldMaster.think);
    EXPECT_TRUE(taken.tree);
    EXPECT_TRUE(taken.think);
    // Where it stood on this client, not back at its spawn place.
    EXPECT_LT(std::hypot(taken.x - atGuest.x, taken.z - atGuest.z), 1.0f);
    EXPECT_GT(std::hypot(taken.x + 0.8f, taken.z - 11.0f), 1.0f);

    // The new master drives it on; the old one now follows it.
    bool moved = false;
    for (int i = 0; i < 100 && !moved; ++i) {
        Ok(guest, "wait 0.3");
        const BotState now = State(guest, -999);
        moved = std::hypot(now.x - taken.x, now.z - taken.z) > 1.0f;
    }
    EXPECT_TRUE(moved);
    const BotState follower = State(host, -999);
    EXPECT_FLOAT_EQ(follower.bodyX, follower.x);
    EXPECT_FLOAT_EQ(follower.bodyZ, follower.z);
}

}  // namespace
}  // namespace zephurra::test
