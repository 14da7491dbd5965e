// The room token between the two servers: zephurra-backend signs it with the shared secret,
// zephurra-rooms checks it with its own copy and the player id the client presents.

#include "backend/BackendProcess.h"
#include "rooms/RoomServerProcess.h"
#include "services/backend/api/RecordJson.h"
#include "services/backend/api/RoomTokenResult.h"
#include "services/rooms/client/Client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using backend::testing::BackendProcess;
using rooms::test::RoomServerProcess;

// The secret BackendProcess serves with.
constexpr const char* kSecret = "test-room-secret";
constexpr const char* kVersion = "1.01";

// How a connection attempt ended: on the master, or refused with a code and a reason.
struct Arrival {
    bool connected = false;
    std::optional<rooms::ErrorCode> refusal;
    std::string reason;
};

Arrival Connect(int port, const std::string& playerId, const std::string& token) {
    rooms::Client client;
    Arrival arrival;
    client.onConnectedToMaster.Add([&] { arrival.connected = true; });
    client.onDisconnected.Add(
        [&](rooms::DisconnectCause, rooms::ErrorCode code, const std::string& reason) {
            arrival.refusal = code;
            arrival.reason = reason;
        });
    EXPECT_TRUE(client.Connect("127.0.0.1", port, kVersion, playerId, token));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!arrival.connected && !arrival.refusal && std::chrono::steady_clock::now() < deadline) {
        client.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.Disconnect();
    return arrival;
}

class RoomTokenContract : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { backend_ = std::make_unique<BackendProcess>(); }
    static void TearDownTestSuite() { backend_.reset(); }

    void SetUp() override { ASSERT_TRUE(backend_->Running()); }

    // A player of the backend and the room token it was issued.
    std::pair<std::string, std::string> IssuedToken(const std::string& device) {
        const auto session = backend_->Login(device);
        const auto answer =
            backend_->Post("/v1/rooms/token", nlohmann::json::object(), session.ticket);
        EXPECT_EQ(answer.status, 200) << answer.body;
        const auto token = backend::FromJson<backend::RoomTokenResult>(answer.body);
        EXPECT_TRUE(token) << answer.body;
        return {session.playerId, token ? token->token : ""};
    }

    static inline std::unique_ptr<BackendProcess> backend_;
};

TEST_F(RoomTokenContract, TheRoomServerAcceptsTheBackendsTokenWithTheSharedSecret) {
    const auto [player, token] = IssuedToken("contract-device-a");
    RoomServerProcess rooms({"--token-secret", kSecret});
    ASSERT_TRUE(rooms.Started());
    const Arrival arrival = Connect(rooms.Port(), player, token);
    EXPECT_TRUE(arrival.connected) << arrival.reason;
    EXPECT_FALSE(arrival.refusal.has_value()) << arrival.reason;
}

TEST_F(RoomTokenContract, TheTokenIsRefusedUnderAnotherSecretOrForAnotherPlayer) {
    const auto [player, token] = IssuedToken("contract-device-b");
    const auto [otherPlayer, otherToken] = IssuedToken("contract-device-c");
    ASSERT_NE(player, otherPlayer);
    {
        RoomServerProcess rooms({"--token-secret", "another-secret"});
        ASSERT_TRUE(rooms.Started());
        const Arrival arrival = Connect(rooms.Port(), player, token);
        EXPECT_FALSE(arrival.connected);
        EXPECT_EQ(arrival.refusal, rooms::ErrorCode::InvalidToken) << arrival.reason;
    }
    RoomServerProcess rooms({"--token-secret", kSecret});
    ASSERT_TRUE(rooms.Started());
    // One player's token does not admit another, in either direction.
    for (const auto& [presented, tokenOf] : {std::pair{otherPlayer, token}, {player, otherToken}}) {
        const Arrival arrival = Connect(rooms.Port(), presented, tokenOf);
        EXPECT_FALSE(arrival.connected);
        EXPECT_EQ(arrival.refusal, rooms::ErrorCode::InvalidToken) << arrival.reason;
    }
    // And the right pairs still pass on the same server.
    EXPECT_TRUE(Connect(rooms.Port(), player, token).connected);
}

}  // namespace
