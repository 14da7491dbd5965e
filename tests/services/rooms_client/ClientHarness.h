/*
 * Gives the client tests a single-threaded frame loop, a storage kept in memory and a fixture that
 * owns one server process. Clients advance only while they are serviced, so a wait has to list
 * each client whose traffic it depends on. A fixture test brings clients in with Arrive, puts them
 * in one room with Meet, then acts and waits with Frames.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoomsProcess.h"
#include "services/rooms/client/Client.h"

namespace rooms::test {

inline constexpr const char* kVersion = "1.01";
inline constexpr const char* kLobby = "Lobby1.01";

// Frames of every client until the condition holds; false once the time is up.
inline bool Frames(const std::vector<Client*>& clients, const std::function<bool()>& done,
                   int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so one fulfilled by the last frame still counts,
    // and one that already holds services nobody.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        for (Client* c : clients) {
            c->Service();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Frames for a fixed time, to let anything in flight arrive.
inline void FramesFor(const std::vector<Client*>& clients, int ms) {
    // The condition never holds, so the false that Frames returns here only means the time has
    // passed.
    Frames(
        clients, [] { return false; }, ms);
}

class MemoryStorage : public ClientStorage {
  public:
    std::optional<std::string> Get(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Set(const std::string& key, const std::string& value) override { values[key] = value; }
    void Forget(const std::string& key) override { values.erase(key); }

    // Public so that a test can plant a remembered value or look at what the client stored.
    std::map<std::string, std::string> values;
};

// Tests compare against these values, such as six players and sg 2, and their filters use C0 and
// C1.
inline RoomOptions GameRoomOptions() {
    RoomOptions o;
    o.maxPlayers = 6;
    o.customProperties = {{"C0", Value(0)}, {"C1", Value(0)}, {"C2", Value(1500)},
                          {"sg", Value(2)}, {"s0", Value(0)}, {"s1", Value(0)}};
    o.lobbyKeys = {"C0", "C1", "C2"};
    o.lobby = kLobby;
    return o;
}

// One server per test; clients that arrive on it and meet in rooms.
class ClientOnServer : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<RoomsProcess>("test");
        ASSERT_TRUE(server_->Started());
    }

    std::unique_ptr<Client> Arrive(const std::string& id, int transportTimeoutMs = 0) {
        auto c = std::make_unique<Client>();
        c->SetTransportTimeoutMs(transportTimeoutMs);
        bool arrived = false;
        c->onConnectedToMaster.Add([&arrived] { arrived = true; });
        EXPECT_TRUE(c->Connect("127.0.0.1", server_->Port(), kVersion, id, ""));
        EXPECT_TRUE(Frames({c.get()}, [&] { return arrived; })) << id;
        // The handler refers to a local variable, so it must be gone before the function returns.
        c->onConnectedToMaster.Clear();
        return c;
    }

    // The first client creates the room, the others join it in order.
    void Meet(const std::vector<Client*>& clients, const std::string& room) {
        ASSERT_FALSE(clients.empty());
        ASSERT_TRUE(clients[0]->CreateRoom(room, GameRoomOptions(), false));
        ASSERT_TRUE(Frames(clients, [&] { return clients[0]->InRoom(); }));
        // Joining one at a time makes actor numbers follow the list: the creator is 1, the next
        // client 2.
        for (std::size_t i = 1; i < clients.size(); ++i) {
            ASSERT_TRUE(clients[i]->JoinRoom(room));
            ASSERT_TRUE(Frames(clients, [&] { return clients[i]->InRoom(); }));
        }
        // A joiner can be in the room before the earlier members have heard of it, so wait until
        // each copy lists everyone.
        ASSERT_TRUE(Frames(clients, [&] {
            for (Client* c : clients) {
                if (c->Room().players.size() != clients.size()) {
                    return false;
                }
            }
            return true;
        }));
    }

    std::unique_ptr<RoomsProcess> server_;
};

}  // namespace rooms::test
