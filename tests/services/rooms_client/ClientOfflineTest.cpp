// rooms::Client with no server: one local room, the same reports.
#include <gtest/gtest.h>

#include "ClientHarness.h"

namespace rooms::test {
namespace {

// All handlers write to one log, which is compared as a whole at the end, so both the set of
// reports and their order are fixed.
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
    // Offline the value is exactly 0, as there is no link to measure.
    EXPECT_EQ(c.RoundTripMs(), 0);
    // Set before there is a room. The check on player 1 after the join shows that the properties
    // are carried into it.
    ASSERT_TRUE(c.SetLocalPlayerProperties({{"pn", Value(0)}}));
    c.JoinLobby(kLobby);
    // No room with C0 = 1 exists at this point, yet the join succeeds: offline it leads into the
    // local room, which takes the lobby joined just before.
    ASSERT_TRUE(c.JoinRandomRoom("C0 = 1"));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    EXPECT_TRUE(c.IsMasterClient());
    EXPECT_EQ(c.Room().players.at(1).properties.at("pn"), Value(0));
    EXPECT_EQ(c.Room().lobby, kLobby);

    ASSERT_TRUE(c.SetRoomProperties({{"C0", Value(1)}, {"sg", Value(3)}}));
    // Read before the next Service, so the local copy must already have changed inside the call.
    EXPECT_EQ(c.Room().properties.at("sg"), Value(3));
    ASSERT_TRUE(c.Instantiate("Tank", {}, {}, 0, Value(ValueArray{}), false));
    // The first object of the room gets view id 1, so the calls that follow can name it without
    // waiting for the creation report.
    ASSERT_TRUE(c.RemoteCall(1, "RPCfire", Value(ValueArray{})));
    ASSERT_TRUE(c.SendTransform(1, {}, {}));
    ASSERT_TRUE(c.Destroy(1));
    c.Service();
    ASSERT_TRUE(c.LeaveRoom());
    c.Service();
    EXPECT_FALSE(c.InRoom());
    c.Disconnect();
    c.Service();
    // The entry "props 2" counts the two keys of the single write. Leaving gives "left" and then a
    // second "master", since the client is back where it was after connecting. The transform
    // leaves no entry because no handler for it is attached.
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
    // The last argument is the expected size, and the room made for this join takes it as its
    // maxPlayers. The earlier room has to be left first.
    ASSERT_TRUE(c.JoinRandomRoom(kLobby, "", 6));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    EXPECT_EQ(c.Room().maxPlayers, 6);
}

// Offline runs the server's own rules, so a request they refuse offline is refused the same way
// online, with the same code and reason.
TEST(RoomClientOffline, RefusalsAreTheServersOwn) {
    Client c;
    c.SetOfflineMode(true);
    std::vector<std::string> failures;
    c.onOperationFailed.Add([&](msg::MessageType, ErrorCode code, const std::string& reason) {
        // Code and reason are joined into one string, so a single comparison checks both as well
        // as the order of the refusals.
        failures.push_back(std::to_string(static_cast<int>(code)) + " " + reason);
    });
    std::vector<std::int64_t> owners;
    c.onOwnershipChanged.Add([&](const msg::OwnershipChanged& o) { owners.push_back(o.owner); });
    ASSERT_TRUE(c.Connect("", 0, kVersion, "tutorial", ""));
    c.Service();
    ASSERT_TRUE(c.CreateRoom("", RoomOptions{}, false));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    EXPECT_EQ(c.Room().name, "offline");
    // This first object gets view id 1 and belongs to the room, so handing it to player 1 below is
    // a real change of owner.
    ASSERT_TRUE(c.Instantiate("Box", {}, {}, 0, Value(), true));
    c.Service();
    // Each of these calls returns true even when the rules refuse it, because the refusal comes
    // later as a report. Object 7 does not exist, which gives code 22 for the destroy and again
    // for the remote call. Object 1 exists but player 9 does not, which gives 23.
    ASSERT_TRUE(c.Destroy(7));
    ASSERT_TRUE(c.TransferOwnership(1, 9));
    ASSERT_TRUE(c.TransferOwnership(1, 1));
    ASSERT_TRUE(c.RemoteCall(7, "RPCfire", Value()));
    c.Service();
    EXPECT_EQ(failures,
              (std::vector<std::string>{"22 no such object", "23 no such new owner in the room",
                                        "22 no such object"}));
    // Only the valid transfer is reported as a change; the one to player 9 appears among the
    // failures alone.
    EXPECT_EQ(owners, std::vector<std::int64_t>{1});
    // The counts are the rules' own: one player, in one room.
    ASSERT_TRUE(c.RequestCounts());
    c.Service();
    EXPECT_EQ(c.Counts().rooms, 1);
    EXPECT_EQ(c.Counts().playersInRooms, 1);
}

}  // namespace
}  // namespace rooms::test
