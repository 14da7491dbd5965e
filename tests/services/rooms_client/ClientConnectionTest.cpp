// rooms::Client's connection life: holding, pausing, endings and the best region.
#include <gtest/gtest.h>

#include "ClientHarness.h"

namespace rooms::test {
namespace {

using RoomClientConnection = ClientOnServer;

struct Ending {
    int count = 0;
    DisconnectCause cause = DisconnectCause::ClientDisconnect;
    ErrorCode code = ErrorCode::Ok;
    std::string reason;
};

void Record(Client& c, Ending& e) {
    c.onDisconnected.Add([&e](DisconnectCause cause, ErrorCode code, const std::string& reason) {
        ++e.count;
        e.cause = cause;
        e.code = code;
        e.reason = reason;
    });
}

// What a client sees of the others' calls and writes, as one ordered list.
class Traffic {
  public:
    explicit Traffic(Client& c) {
        c.onRemoteCall.Add([this](const msg::RemoteCallEvent& e) {
            log.push_back("call " + std::to_string(*e.args.AsInt()));
        });
        c.onRoomPropertiesChanged.Add([this](const ValueMap& changed) {
            log.push_back("s0 " + std::to_string(*changed.at("s0").AsInt()));
        });
    }
    std::vector<std::string> log;
};

void SendMixed(Client& a) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(a.RemoteCall(0, "RPCspawn", Value(i)));
        ASSERT_TRUE(a.SetRoomProperties({{"s0", Value(i)}}));
    }
}

const std::vector<std::string> kMixed = {"call 0", "s0 0", "call 1", "s0 1",
                                         "call 2", "s0 2", "call 3", "s0 3"};

TEST_F(RoomClientConnection, HeldMessagesArriveInOrderWhenRunningAgain) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "hold");
    Traffic seen(*b);
    b->SetMessageQueueRunning(false);
    SendMixed(*a);
    FramesFor({a.get(), b.get()}, 150);
    EXPECT_TRUE(seen.log.empty());
    b->SetMessageQueueRunning(true);
    b->Service();
    EXPECT_EQ(seen.log, kMixed);
}

TEST_F(RoomClientConnection, PausedClientStaysInTheRoomAndGetsWhatArrivedMeanwhile) {
    auto a = Arrive("a");
    // A short transport time-out: a client nobody services while paused would drop its link
    // over its own unacknowledged call.
    auto b = Arrive("b", 300);
    Meet({a.get(), b.get()}, "pause");
    Traffic seen(*b);
    Ending ending;
    Record(*b, ending);
    int aSawLeave = 0;
    a->onPlayerLeft.Add([&](const RoomPlayer&) { ++aSawLeave; });
    b->SetBackgroundTimeoutSeconds(10);
    ASSERT_TRUE(b->RemoteCall(0, "RPCemotion", Value(-1)));
    b->SetPaused(true);
    SendMixed(*a);
    // b is not serviced at all while paused.
    FramesFor({a.get()}, 600);
    EXPECT_TRUE(seen.log.empty());
    b->SetPaused(false);
    b->Service();
    FramesFor({a.get(), b.get()}, 50);
    EXPECT_EQ(std::erase(seen.log, "call -1"), 1u);  // its own call, wherever the server put it
    EXPECT_EQ(seen.log, kMixed);
    EXPECT_EQ(ending.count, 0);
    EXPECT_TRUE(b->InRoom());
    EXPECT_EQ(aSawLeave, 0);
}

TEST_F(RoomClientConnection, PausedLongerThanTheBackgroundTimeOutEndsTheConnection) {
    auto a = Arrive("a");
    auto b = Arrive("b");
    Meet({a.get(), b.get()}, "timeout");
    Ending ending;
    Record(*b, ending);
    int aSawLeave = 0;
    a->onPlayerLeft.Add([&](const RoomPlayer&) { ++aSawLeave; });
    b->SetBackgroundTimeoutSeconds(0.3);
    b->SetPaused(true);
    // The server learns it while b is still paused, so the room does not wait for b.
    EXPECT_TRUE(Frames({a.get()}, [&] { return aSawLeave == 1; }));
    EXPECT_EQ(ending.count, 0);  // reports wait for the main thread
    b->SetPaused(false);
    b->Service();
    EXPECT_EQ(ending.count, 1);
    EXPECT_EQ(ending.cause, DisconnectCause::BackgroundTimeout);
    EXPECT_FALSE(b->IsConnected());
    EXPECT_FALSE(b->InRoom());
}

TEST_F(RoomClientConnection, EndingsCarryTheirCause) {
    {
        // Fields the server would drop unanswered are not sent at all.
        Client c;
        EXPECT_FALSE(c.Connect("127.0.0.1", server_->Port(), kVersion, std::string(65, 'x'), ""));
        EXPECT_FALSE(c.Connect("127.0.0.1", server_->Port(), "", "p", ""));
        EXPECT_FALSE(c.IsConnected());
    }
    {
        // A server that checks tokens refuses a bad one with its reason.
        RoomsProcess checking("test", {"--token-secret", "client-test-secret"});
        ASSERT_TRUE(checking.Started());
        Client c;
        Ending ending;
        Record(c, ending);
        ASSERT_TRUE(c.Connect("127.0.0.1", checking.Port(), kVersion, "p", "not-a-token"));
        ASSERT_TRUE(Frames({&c}, [&] { return ending.count == 1; }));
        EXPECT_EQ(ending.cause, DisconnectCause::Refused);
        EXPECT_EQ(ending.code, ErrorCode::InvalidToken);
        EXPECT_EQ(ending.reason, "invalid token");
        EXPECT_FALSE(c.IsConnected());
    }
    {
        // Our own disconnect, then a new connection in the same frame: the old ending is
        // still told once and does not cut the new connection.
        auto c = Arrive("c");
        Ending ending;
        Record(*c, ending);
        bool arrived = false;
        c->onConnectedToMaster.Add([&] { arrived = true; });
        c->Disconnect();
        EXPECT_FALSE(c->IsConnected());
        ASSERT_TRUE(c->Connect("127.0.0.1", server_->Port(), kVersion, "c", ""));
        ASSERT_TRUE(Frames({c.get()}, [&] { return arrived; }));
        EXPECT_EQ(ending.count, 1);
        EXPECT_EQ(ending.cause, DisconnectCause::ClientDisconnect);
        EXPECT_EQ(c->GetState(), Client::State::OnMaster);
    }
}

TEST_F(RoomClientConnection, ServerShutdownIsReportedWithItsReason) {
    auto a = Arrive("a");
    Meet({a.get()}, "closing");
    Ending ending;
    Record(*a, ending);
    server_->RequestStop();
    ASSERT_TRUE(Frames({a.get()}, [&] { return ending.count == 1; }));
    server_->Terminate();
    EXPECT_EQ(ending.cause, DisconnectCause::Refused);
    EXPECT_EQ(ending.code, ErrorCode::ServerShutdown);
    EXPECT_EQ(ending.reason, "server shutting down");
    EXPECT_FALSE(a->InRoom());
}

TEST_F(RoomClientConnection, ServerThatVanishesIsReportedAsLost) {
    auto a = std::make_unique<Client>();
    a->SetTransportTimeoutMs(500);
    bool arrived = false;
    a->onConnectedToMaster.Add([&] { arrived = true; });
    ASSERT_TRUE(a->Connect("127.0.0.1", server_->Port(), kVersion, "a", ""));
    ASSERT_TRUE(Frames({a.get()}, [&] { return arrived; }));
    Ending ending;
    Record(*a, ending);
    server_->Kill();
    ASSERT_TRUE(Frames(
        {a.get()}, [&] { return ending.count == 1; }, 5000));
    EXPECT_EQ(ending.cause, DisconnectCause::ConnectionLost);
}

TEST(RoomClientRegion, BestRegionIsMeasuredRememberedAndForgotten) {
    SilentPort dead;
    RoomsProcess far("far");
    ASSERT_TRUE(far.Started());
    // The server first asked knows of two regions: one that never answers and "far".
    RoomsProcess near("near", {"--regions", "dead=127.0.0.1:" + std::to_string(dead.Port()) +
                                                ",far=" + far.Address()});
    ASSERT_TRUE(near.Started());
    MemoryStorage storage;

    auto connect = [&](Client& c) {
        c.SetStorage(&storage);
        c.SetRegionMeasureTimeoutMs(300);
        c.SetTransportTimeoutMs(300);
        int arrivals = 0;
        bool ended = false;
        const auto arrival = c.onConnectedToMaster.Add([&] { ++arrivals; });
        const auto ending = c.onDisconnected.Add(
            [&](DisconnectCause, ErrorCode, const std::string&) { ended = true; });
        EXPECT_TRUE(c.ConnectToBestRegion("127.0.0.1", near.Port(), kVersion, "p", ""));
        EXPECT_TRUE(Frames({&c}, [&] { return arrivals > 0 || ended; }));
        FramesFor({&c}, 30);
        EXPECT_EQ(arrivals, ended ? 0 : 1);
        // The counters are this call's own; a second call on the same client counts afresh.
        c.onConnectedToMaster.Remove(arrival);
        c.onDisconnected.Remove(ending);
        return !ended;
    };

    {
        Client c;
        ASSERT_TRUE(connect(c));
        EXPECT_EQ(c.Region(), "far");
        EXPECT_EQ(c.BestRegion(), std::optional<std::string>("far"));
        EXPECT_EQ(storage.values.at(Client::kBestRegionKey), "far " + far.Address());
    }
    {
        // Remembered: straight there, whatever the list server would say.
        storage.values[Client::kBestRegionKey] = "far " + far.Address();
        Client c;
        ASSERT_TRUE(connect(c));
        EXPECT_EQ(c.Region(), "far");
        c.ForgetBestRegion();
        EXPECT_EQ(c.BestRegion(), std::nullopt);
        EXPECT_TRUE(storage.values.empty());
    }
    {
        // A remembered region that no longer answers is forgotten, so the next try measures.
        storage.values[Client::kBestRegionKey] = "dead 127.0.0.1:" + std::to_string(dead.Port());
        Client c;
        EXPECT_FALSE(connect(c));
        EXPECT_TRUE(storage.values.empty());
        ASSERT_TRUE(connect(c));
        EXPECT_EQ(c.Region(), "far");
    }
}

}  // namespace
}  // namespace rooms::test
