// rooms::Client with no server: one local room, the same reports.
#include <gtest/gtest.h>

#include "ClientHarness.h"

namespace rooms::test {
namespace {

TEST(RoomClientOffline, OneLocalRoomWithTheSameReports) {
    Client c;
    c.SetOfflineMode(true);
    std::vector<std::string> log;
    c.onConnectedToMaster.Add([&] { log.push_back("master"); });
    c.onJoinedRoom.Add([&](const RoomState& r) { log.push_back("joined " + r.name); });
    c.onRoomPropertiesChanged.Add(
        [&](const ValueMap& changed) { log.push_back("props " + std::to_string(changed.size())); });
    c.onInstantiate.Add(
        [&](const msg::ObjectCreated& o) { log.push_back("new " + o.templateName); });
    c.onRemoteCall.Add([&](const msg::RemoteCallEvent& e) { log.push_back("call " + e.method); });
    c.onDestroy.Add([&](const msg::ObjectDestroyed&) { log.push_back("destroyed"); });
    c.onLeftRoom.Add([&] { log.push_back("left"); });
    c.onDisconnected.Add([&](DisconnectCause cause, ErrorCode, const std::string&) {
        log.push_back(cause == DisconnectCause::ClientDisconnect ? "bye" : "lost");
    });

    ASSERT_TRUE(c.Connect("", 0, kVersion, "tutorial", ""));
    EXPECT_TRUE(log.empty());  // reports only inside Service
    c.Service();
    EXPECT_EQ(c.RoundTripMs(), 0);
    ASSERT_TRUE(c.SetLocalPlayerProperties({{"pn", Value(0)}}));
    c.JoinLobby(kLobby);
    ASSERT_TRUE(c.JoinRandomRoom("C0 = 1"));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    EXPECT_TRUE(c.IsMasterClient());
    EXPECT_EQ(c.Room().players.at(1).properties.at("pn"), Value(0));
    EXPECT_EQ(c.Room().lobby, kLobby);

    ASSERT_TRUE(c.SetRoomProperties({{"C0", Value(1)}, {"sg", Value(3)}}));
    EXPECT_EQ(c.Room().properties.at("sg"), Value(3));
    ASSERT_TRUE(c.Instantiate("Tank", {}, {}, 0, Value(ValueArray{}), false));
    ASSERT_TRUE(c.RemoteCall(1, "RPCfire", Value(ValueArray{})));
    ASSERT_TRUE(c.SendTransform(1, {}, {}));
    ASSERT_TRUE(c.Destroy(1));
    c.Service();
    ASSERT_TRUE(c.LeaveRoom());
    c.Service();
    EXPECT_FALSE(c.InRoom());
    c.Disconnect();
    c.Service();
    EXPECT_EQ(log,
              (std::vector<std::string>{"master", "joined offline", "props 2", "new Tank",
                                        "call RPCfire", "destroyed", "left", "master", "bye"}));
}

// The offline room is the one asked for: a created room keeps its options, a random join the
// size it expected.
TEST(RoomClientOffline, TheRoomHasTheOptionsItWasAskedFor) {
    Client c;
    c.SetOfflineMode(true);
    ASSERT_TRUE(c.Connect("", 0, kVersion, "tutorial", ""));
    c.Service();
    RoomOptions options;
    options.maxPlayers = 6;
    options.visible = false;
    options.open = true;
    options.customProperties = {{"C0", Value(1)}};
    options.lobbyKeys = {"C0"};
    ASSERT_TRUE(c.CreateRoom("FRIENDabc", options, false));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    EXPECT_EQ(c.Room().name, "FRIENDabc");
    EXPECT_EQ(c.Room().maxPlayers, 6);
    EXPECT_FALSE(c.Room().visible);
    EXPECT_TRUE(c.Room().open);
    EXPECT_EQ(c.Room().properties.at("C0"), Value(1));
    EXPECT_EQ(c.Room().lobbyKeys, std::vector<std::string>{"C0"});

    ASSERT_TRUE(c.LeaveRoom());
    c.Service();
    ASSERT_TRUE(c.JoinRandomRoom(kLobby, "", 6));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    EXPECT_EQ(c.Room().maxPlayers, 6);
}

}  // namespace
}  // namespace rooms::test
