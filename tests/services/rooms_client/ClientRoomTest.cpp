// rooms::Client in rooms of a real server: joining, properties, master, calls, objects.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ClientHarness.h"

namespace rooms::test {
namespace {

using RoomClientInRoom = ClientOnServer;

// Follows two clients from arrival into one room and compares what each of them knows of the
// other.
TEST_F(RoomClientInRoom, ArrivalCountsPingAndJoin) {
    auto a = Arrive("a");
    EXPECT_EQ(a->GetState(), Client::State::OnMaster);
    EXPECT_EQ(a->Region(), "test");
    // No counts have been requested yet, so these came with the arrival itself.
    EXPECT_EQ(a->Counts().players, 1);
    EXPECT_EQ(a->Counts().playersOnMaster, 1);
    // Measured from the first answer; loopback is far below the game's 100 ms threshold.
    EXPECT_GE(a->RoundTripMs(), 0);
    EXPECT_LT(a->RoundTripMs(), 100);

    RoomState joined;
    // The handler copies the state it is given, so the checks below test the report and not the
    // client's current room.
    a->onJoinedRoom.Add([&](const RoomState& r) { joined = r; });
    ASSERT_TRUE(a->CreateRoom("arena", GameRoomOptions(), false));
    EXPECT_FALSE(a->CreateRoom("again", GameRoomOptions(), false));  // one operation at a time
    ASSERT_TRUE(Frames({a.get()}, [&] { return a->InRoom(); }));
    EXPECT_EQ(joined.name, "arena");
    EXPECT_EQ(joined.maxPlayers, 6);
    EXPECT_EQ(joined.properties.at("sg"), Value(2));
    // Actor numbers start at 1 with the creator, and the second to join gets 2.
    EXPECT_EQ(a->LocalActor(), 1);
    EXPECT_TRUE(a->IsMasterClient());

    auto b = Arrive("b");
    std::vector<std::string> entered;
    a->onPlayerEntered.Add([&](const RoomPlayer& p) { entered.push_back(p.playerId); });
    ASSERT_TRUE(b->JoinRoom("arena"));
    // The join of b and the report of it to a travel over separate connections, so either may come
    // first and both are awaited.
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return b->InRoom() && !entered.empty(); }));
    EXPECT_EQ(entered, std::vector<std::string>{"b"});
    EXPECT_EQ(b->LocalActor(), 2);
    // A newcomer does not take over the master role.
    EXPECT_EQ(b->MasterClient(), 1);
    EXPECT_FALSE(b->IsMasterClient());
    ASSERT_EQ(b->Room().players.size(), 2u);
    EXPECT_EQ(b->Room().players.at(1).playerId, "a");
    EXPECT_TRUE(b->Room().players.at(2).isLocal);

    // The counts b got on arrival predate its own join, so it has to ask again to see both players
    // in the room.
    ASSERT_TRUE(b->RequestCounts());
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return b->Counts().playersInRooms == 2; }));
    EXPECT_EQ(b->Counts().rooms, 1);
}

TEST_F(RoomClientInRoom, RefusedOperationsArriveAsTheirOwnReportsAndLeaveTheClientOnTheMaster) {
    auto host = Arrive("host");
    RoomOptions small = GameRoomOptions();
    // The host fills the only place, so this room is full for everyone else.
    small.maxPlayers = 1;
    ASSERT_TRUE(host->CreateRoom("FRIENDabc", small, false));
    ASSERT_TRUE(Frames({host.get()}, [&] { return host->InRoom(); }));

    auto c = Arrive("c");
    std::vector<std::string> reports;
    std::vector<ErrorCode> codes;
    // Builds one handler per kind of failure. The label is captured by value because the parameter
    // ends with this call, while the handler runs later.
    auto record = [&](const char* what) {
        return [&reports, &codes, what](ErrorCode code, const std::string&) {
            reports.push_back(what);
            codes.push_back(code);
        };
    };
    c->onJoinRoomFailed.Add(record("join"));
    c->onJoinRandomFailed.Add(record("random"));
    c->onCreateRoomFailed.Add(record("create"));
    // In order: a name nobody created, the full room, a filter that fits the host's properties
    // although its room has no place left, a filter with a doubled equals sign, and a name already
    // taken. The expected codes below follow the same order.
    const std::vector<std::function<bool()>> attempts = {
        [&] { return c->JoinRoom("FRIENDnone"); },
        [&] { return c->JoinRoom("FRIENDabc"); },
        [&] { return c->JoinRandomRoom(kLobby, "C0 = 0 AND C1 = 0"); },
        [&] { return c->JoinRandomRoom(kLobby, "C0 = = 1"); },
        [&] { return c->CreateRoom("FRIENDabc", GameRoomOptions(), false); },
    };
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        ASSERT_TRUE(attempts[i]()) << i;
        // Waits for exactly i + 1 reports, so an attempt that is reported twice makes a later wait
        // or the final comparison fail.
        ASSERT_TRUE(Frames({host.get(), c.get()}, [&] { return reports.size() == i + 1; })) << i;
        // Only one operation may run at a time, so the client must be back on the master before
        // the next attempt can start.
        EXPECT_EQ(c->GetState(), Client::State::OnMaster) << i;
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"join", "join", "random", "random", "create"}));
    EXPECT_EQ(codes, (std::vector<ErrorCode>{ErrorCode::RoomNotFound, ErrorCode::RoomFull,
                                             ErrorCode::NoMatchingRoom, ErrorCode::BadFilter,
                                             ErrorCode::RoomExists}));
}

TEST_F(RoomClientInRoom, WriterSeesItsWriteInsideTheCallAndOthersGetOneReport) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "props");

    std::vector<ValueMap> aReports;
    Value c1SeenByReport;
    a->onRoomPropertiesChanged.Add([&](const ValueMap& changed) {
        // The room is read inside the handler to show that the copy is updated before the report
        // is made.
        aReports.push_back(changed);
        c1SeenByReport = a->Room().properties.at("C1");
    });
    std::vector<ValueMap> bReports;
    b->onRoomPropertiesChanged.Add([&](const ValueMap& changed) { bReports.push_back(changed); });

    // Two keys in one write must arrive as one report holding both, not as one report per key.
    const ValueMap write{{"C1", Value(1)}, {"li", Value(ValueArray{Value(1), Value(2)})}};
    ASSERT_TRUE(a->SetRoomProperties(write));
    ASSERT_EQ(aReports.size(), 1u);  // before any Service
    EXPECT_EQ(aReports[0], write);
    EXPECT_EQ(c1SeenByReport, Value(1));
    ASSERT_TRUE(a->SetRoomProperties({{"s0", Value(3)}}));

    // The two writes stay two reports, in the order they were made.
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return bReports.size() == 2; }));
    EXPECT_EQ(bReports[0], write);
    EXPECT_EQ(bReports[1], (ValueMap{{"s0", Value(3)}}));
    EXPECT_EQ(b->Room().properties, a->Room().properties);
    // An absence cannot be waited for, so these frames give a possible echo time to arrive before
    // the count is checked.
    FramesFor({a.get(), b.get()}, 50);
    EXPECT_EQ(aReports.size(), 2u);  // the server does not echo the writer

    // A nil value removes the key on both copies.
    ASSERT_TRUE(a->SetRoomProperties({{"li", Value()}}));
    // The writer's copy loses the key before any frame runs; the copy of b follows only with its
    // third report.
    EXPECT_EQ(a->Room().properties.count("li"), 0u);
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return bReports.size() == 3; }));
    EXPECT_EQ(b->Room().properties.count("li"), 0u);

    // Player properties: the writer's copy and report at once, the others one report.
    std::vector<std::pair<std::int64_t, ValueMap>> aPlayerReports;
    a->onPlayerPropertiesChanged.Add([&](const RoomPlayer& p, const ValueMap& changed) {
        aPlayerReports.emplace_back(p.actor, changed);
    });
    int bOwnReports = 0;
    b->onPlayerPropertiesChanged.Add([&](const RoomPlayer& p, const ValueMap&) {
        // Checked inside the handler: the new value must already be in the player's properties
        // when the report comes.
        EXPECT_EQ(p.properties.at("pn"), Value(40));
        ++bOwnReports;
    });
    const ValueMap mine{{"pn", Value(40)}, {"r", Value("1523.7")}};
    ASSERT_TRUE(b->SetLocalPlayerProperties(mine));
    // No frame has run since the write, so this report came from within the call.
    EXPECT_EQ(bOwnReports, 1);
    EXPECT_EQ(b->Room().players.at(2).properties.at("r"), Value("1523.7"));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return !aPlayerReports.empty(); }));
    ASSERT_EQ(aPlayerReports.size(), 1u);
    // The report names the player by actor number, and b joined second.
    EXPECT_EQ(aPlayerReports[0].first, 2);
    EXPECT_EQ(aPlayerReports[0].second, mine);
}

TEST_F(RoomClientInRoom, OnlyTheMasterWritesRoomProperties) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "rules");
    int aReports = 0;
    int bReports = 0;
    a->onRoomPropertiesChanged.Add([&](const ValueMap&) { ++aReports; });
    b->onRoomPropertiesChanged.Add([&](const ValueMap&) { ++bReports; });

    // The refusal is the return value itself. The frames that follow show that neither client gets
    // a report and neither copy changes.
    EXPECT_FALSE(b->SetRoomProperties({{"C1", Value(4)}}));
    FramesFor({a.get(), b.get()}, 100);
    EXPECT_EQ(aReports + bReports, 0);
    EXPECT_EQ(b->Room().properties.at("C1"), Value(0));
    EXPECT_EQ(a->Room().properties.at("C1"), Value(0));

    // A master handing the role on stops writing at once, so no write can land in between.
    ASSERT_TRUE(a->SetMasterClient(2));
    // This holds before any frame has run, so a gives up the role without waiting for the server,
    // and b has it only once the wait below ends.
    EXPECT_FALSE(a->IsMasterClient());
    EXPECT_FALSE(a->SetRoomProperties({{"C1", Value(4)}}));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return b->IsMasterClient(); }));
    ASSERT_TRUE(b->SetRoomProperties({{"C1", Value(4)}}));
    // Exactly one report: the write of b arrives, and neither refused write has added to the
    // count.
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return aReports == 1; }));
    EXPECT_EQ(a->Room().properties.at("C1"), Value(4));
}

TEST_F(RoomClientInRoom, MasterSwitchesOnLeaveAndOnRequest) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    auto c = Arrive("c");
    // The three clients become actors 1, 2 and 3 in this order, and the checks below use those
    // numbers.
    Meet({a.get(), b.get(), c.get()}, "masters");
    std::vector<std::int64_t> bSaw;
    std::vector<std::int64_t> cSaw;
    b->onMasterSwitched.Add([&](std::int64_t m) { bSaw.push_back(m); });
    c->onMasterSwitched.Add([&](std::int64_t m) { cSaw.push_back(m); });

    int aArrivals = 0;
    // Arrive has removed its own handler, so this one counts only the return to the master after
    // leaving the room.
    a->onConnectedToMaster.Add([&] { ++aArrivals; });
    ASSERT_TRUE(a->LeaveRoom());
    ASSERT_TRUE(Frames({a.get(), b.get(), c.get()},
                       [&] { return aArrivals == 1 && bSaw.size() == 1 && cSaw.size() == 1; }));
    // Actor 1 was master and has left. Both remaining clients must name the same successor, actor
    // 2.
    EXPECT_EQ(bSaw[0], 2);
    EXPECT_EQ(cSaw[0], 2);
    EXPECT_TRUE(b->IsMasterClient());
    EXPECT_EQ(c->MasterClient(), 2);
    EXPECT_FALSE(a->InRoom());
    // The leaver's copy of the room is emptied too, so no old players remain in it.
    EXPECT_EQ(a->Room().players.size(), 0u);

    // Handing to someone not in the room is refused locally; to a member, it is reported.
    EXPECT_FALSE(b->SetMasterClient(1));
    ASSERT_TRUE(b->SetMasterClient(3));
    // The client that hands the role on is told as well, so both lists grow to two.
    ASSERT_TRUE(Frames({b.get(), c.get()}, [&] { return bSaw.size() == 2 && cSaw.size() == 2; }));
    EXPECT_EQ(bSaw[1], 3);
    EXPECT_EQ(cSaw[1], 3);
    EXPECT_TRUE(c->IsMasterClient());
    EXPECT_FALSE(b->IsMasterClient());
}

TEST_F(RoomClientInRoom, RemoteCallsArriveInOneOrderAtEveryClient) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    auto c = Arrive("c");
    std::vector<Client*> all{a.get(), b.get(), c.get()};
    Meet(all, "calls");
    // One list per client of sender and argument pairs, in the order that client received them.
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> seen(3);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The index is captured by value, since the loop variable has moved on by the time a call
        // arrives.
        all[i]->onRemoteCall.Add([&seen, i](const msg::RemoteCallEvent& e) {
            seen[i].emplace_back(e.sender, *e.args.AsInt());
        });
    }
    constexpr int kRounds = 20;
    for (int n = 0; n < kRounds; ++n) {
        for (Client* client : all) {
            // Target 0 reaches everyone, the sender included, so each client ends up with 3 * 20 =
            // 60 calls.
            ASSERT_TRUE(client->RemoteCall(0, "RPCfire", Value(n)));
        }
        // Servicing between sends lets the three streams interleave at the server.
        for (Client* client : all) {
            client->Service();
        }
    }
    ASSERT_TRUE(Frames(all, [&] {
        return seen[0].size() == 3 * kRounds && seen[1].size() == 3 * kRounds &&
               seen[2].size() == 3 * kRounds;
    }));
    // The lists are compared element by element, so the same calls in a different order would
    // fail.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    // Each sender's own calls keep the order it made them in.
    std::map<std::int64_t, std::int64_t> next;
    for (const auto& [sender, n] : seen[0]) {
        // A sender not met before starts at 0 in the map, so its calls must read 0, 1, 2 and so on
        // up to 19, whatever the other senders have in between.
        EXPECT_EQ(n, next[sender]++) << "sender " << sender;
    }
}

TEST_F(RoomClientInRoom, LateJoinerCreatesTheCachedObjects) {
    auto a = Arrive("a");
    Meet({a.get()}, "objects");
    const Value tankData(ValueArray{Value(1), Value("cat"), Value(2.5)});
    // The last argument decides the owner: false gives the object to its creator, true to the
    // room, which shows as owner 0.
    ASSERT_TRUE(a->Instantiate("Tank", Vec3{1, 2, 3}, Quat{0, 0, 0, 1}, 0, tankData, false));
    ASSERT_TRUE(a->Instantiate("Food", Vec3{4, 5, 6}, Quat{0, 0, 0, 1}, 1, Value(7), true));
    std::vector<msg::ObjectCreated> aCreated;
    // Adding the handler after the two calls loses nothing, because creation is reported only once
    // the client is serviced.
    a->onInstantiate.Add([&](const msg::ObjectCreated& o) { aCreated.push_back(o); });
    ASSERT_TRUE(Frames({a.get()}, [&] { return aCreated.size() == 2; }));
    EXPECT_EQ(aCreated[0].owner, 1);
    EXPECT_EQ(aCreated[1].owner, 0);  // room-owned

    auto b = Arrive("b");
    std::vector<std::string> order;
    std::vector<msg::ObjectCreated> bCreated;
    // These handlers are attached before the join, since the objects already in the room are
    // reported along with it.
    b->onJoinedRoom.Add([&](const RoomState&) { order.push_back("joined"); });
    b->onInstantiate.Add([&](const msg::ObjectCreated& o) {
        order.push_back(o.templateName);
        bCreated.push_back(o);
    });
    ASSERT_TRUE(b->JoinRoom("objects"));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return bCreated.size() == 2; }));
    // The join is reported first, so a handler for objects can count on the room being there, and
    // the objects follow in the order of their creation.
    EXPECT_EQ(order, (std::vector<std::string>{"joined", "Tank", "Food"}));
    // Both clients must know the object by the same view id, as later calls name it by that
    // number.
    EXPECT_EQ(bCreated[0].viewId, aCreated[0].viewId);
    EXPECT_EQ(bCreated[0].data, tankData);
    EXPECT_EQ(bCreated[0].creator, 1);
    EXPECT_EQ(bCreated[1].data, Value(7));

    // The creator leaves: its tank goes, the room's food stays and the master moves on.
    std::vector<std::int64_t> destroyed;
    b->onDestroy.Add([&](const msg::ObjectDestroyed& d) { destroyed.push_back(d.viewId); });
    ASSERT_TRUE(a->LeaveRoom());
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return b->IsMasterClient(); }));
    // The master switch may arrive before every destroy report, and a wrongly removed Food object
    // would show up only in these extra frames.
    FramesFor({a.get(), b.get()}, 50);
    EXPECT_EQ(destroyed, std::vector<std::int64_t>{aCreated[0].viewId});

    // The new master drives the room object and hands it to a player.
    auto c = Arrive("c");
    ASSERT_TRUE(c->JoinRoom("objects"));
    ASSERT_TRUE(Frames({b.get(), c.get()}, [&] { return c->InRoom(); }));
    std::vector<msg::OwnershipChanged> changes;
    c->onOwnershipChanged.Add([&](const msg::OwnershipChanged& o) { changes.push_back(o); });
    // By now b is master, which lets it hand on an object that a created for the room. The new
    // owner's number is read from c and not assumed.
    ASSERT_TRUE(b->TransferOwnership(aCreated[1].viewId, c->LocalActor()));
    ASSERT_TRUE(Frames({b.get(), c.get()}, [&] { return !changes.empty(); }));
    EXPECT_EQ(changes[0].owner, c->LocalActor());
}

TEST_F(RoomClientInRoom, TransformsReachTheOthersOnly) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "moves");
    // Zero stands for no object yet, and the wait below ends once the creation report has filled
    // in the id.
    std::int64_t viewId = 0;
    a->onInstantiate.Add([&](const msg::ObjectCreated& o) { viewId = o.viewId; });
    ASSERT_TRUE(a->Instantiate("Tank", {}, Quat{0, 0, 0, 1}, 0, Value(), false));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return viewId != 0; }));
    int aGot = 0;
    std::vector<msg::TransformEvent> bGot;
    a->onTransform.Add([&](const msg::TransformEvent&) { ++aGot; });
    b->onTransform.Add([&](const msg::TransformEvent& e) { bGot.push_back(e); });
    ASSERT_TRUE(a->SendTransform(viewId, Vec3{1, 0, 2}, Quat{0, 0, 0, 1}));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return !bGot.empty(); }));
    EXPECT_EQ(bGot[0].viewId, viewId);
    EXPECT_EQ(bGot[0].sender, 1);
    EXPECT_EQ(bGot[0].position.z, 2.0f);
    // By now the transform has made its way to b, and the sender has received no copy of its own.
    EXPECT_EQ(aGot, 0);

    // Called every 10 ms for half a second at 10 sends a second: five go out.
    std::int64_t now = 1000000;
    // The send limit runs on this settable time, so the result does not depend on how fast the
    // loop is.
    a->clock = [&now] { return now; };
    a->SetSerializationRate(10);
    // Drops the transform from the first part, so that the count below covers the loop alone.
    bGot.clear();
    for (int i = 0; i < 50; ++i, now += 10) {
        // Ten sends a second means one per 100 ms, or each tenth call. The calls with i = 0, 10,
        // 20, 30 and 40 go out, and the last one, i = 49 at 490 ms, is still held back. A call
        // that sends nothing also returns true.
        ASSERT_TRUE(a->SendTransform(viewId, Vec3{static_cast<float>(i), 0, 0}, Quat{}));
    }
    FramesFor({a.get(), b.get()}, 100);
    ASSERT_EQ(bGot.size(), 5u);
    // The position carries the loop index, so the first and last values show which calls were
    // sent, not just how many.
    EXPECT_EQ(bGot[0].position.x, 0.0f);
    EXPECT_EQ(bGot[4].position.x, 40.0f);
}

}  // namespace
}  // namespace rooms::test
