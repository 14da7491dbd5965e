// rooms::Client against the real server process.
#include "services/rooms/client/Client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "rooms/RoomServerProcess.h"
#include "services/rooms/server/TokenVerifier.h"

namespace rooms::test {
namespace {

// SetUp hands this value to the server process and Token() signs with it. The two uses have to
// match, or the server refuses each client that Connected() makes.
constexpr const char* kSecret = "client-test-secret";

// Signs inside the test process with the verifier's own code. The time passed is 300 seconds ahead
// of the wall clock, counted from the system_clock epoch because the server is another process and
// can share no steady_clock reading with this one.
std::string Token(const std::string& player) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return TokenVerifier::Sign(player, now + 300, kSecret);
}

// Frames of every client until the condition holds; bounded in time.
bool Frames(const std::vector<Client*>& clients, const std::function<bool()>& done,
            int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline and before any Service call, so one that already
    // holds returns true without a frame being run. A false result means the time ran out with the
    // condition still unmet.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // The list has to name each client whose progress the condition depends on, since this
        // loop drives no other.
        for (Client* c : clients) {
            c->Service();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each test gets its own server process, so room names and actor numbers from one test cannot
// collide with those of another. The helpers build on each other: Connected() brings a client to
// the master server, and Pair() takes two such clients into one room.
class RoomsClient : public ::testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<RoomServerProcess>(
            std::vector<std::string>{"--token-secret", kSecret});
        ASSERT_TRUE(server_->Started());
    }

    // A client on the master server.
    std::unique_ptr<Client> Connected(const std::string& id) {
        auto c = std::make_unique<Client>();
        bool arrived = false;
        c->onConnectedToMaster.Add([&arrived] { arrived = true; });
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a client. After a failure the caller still gets its client,
        // possibly one that never arrived.
        EXPECT_TRUE(c->Connect("127.0.0.1", server_->Port(), "1.01", id, Token(id)));
        EXPECT_TRUE(Frames({c.get()}, [&] { return arrived; })) << id;
        // The handler refers to a local of this function, so it must be gone before the return.
        // Otherwise a later arrival, such as the one after LeaveRoom, would write to a dead
        // variable.
        c->onConnectedToMaster.Clear();
        return c;
    }

    static RoomOptions Options() {
        RoomOptions o;
        o.maxPlayers = 6;
        o.customProperties = {{"C0", Value(0)}, {"C1", Value(0)}, {"C2", Value(1500)}};
        o.lobbyKeys = {"C0", "C1", "C2"};
        o.lobby = "Lobby1.01";
        return o;
    }

    // a creates the room, b joins it.
    void Pair(Client& a, Client& b, const std::string& room) {
        bool aIn = false;
        bool bIn = false;
        a.onJoinedRoom.Add([&](const RoomState&) { aIn = true; });
        b.onJoinedRoom.Add([&](const RoomState&) { bIn = true; });
        // The creator goes first so that a becomes the master client and b the second actor. Tests
        // rely on both, for example when they look up b as player 2.
        ASSERT_TRUE(a.CreateRoom(room, Options(), false));
        ASSERT_TRUE(Frames({&a}, [&] { return aIn; }));
        ASSERT_TRUE(b.JoinRoom(room));
        // Both sides are awaited: b's own join report, and a's copy of the room growing to two
        // players. Waiting for b alone could return before a has learned of the newcomer.
        ASSERT_TRUE(Frames({&a, &b}, [&] { return bIn && a.Room().players.size() == 2; }));
        // These handlers hold references to aIn and bIn, which end with this function.
        a.onJoinedRoom.Clear();
        b.onJoinedRoom.Clear();
    }

    std::unique_ptr<RoomServerProcess> server_;
};

TEST_F(RoomsClient, WriterSeesItsWriteAtOnceAndOthersGetTheKeysTogether) {
    auto a = Connected("a");
    auto b = Connected("b");
    Pair(*a, *b, "writes");
    ASSERT_TRUE(a->IsMasterClient());

    std::vector<ValueMap> aReports;
    Value seenInsideReport;
    a->onRoomPropertiesChanged.Add([&](const ValueMap& changed) {
        aReports.push_back(changed);
        // Reading the room from inside the report shows that the stored state is updated before
        // the handlers run. With the opposite order this would still see the 0 set by Options().
        seenInsideReport = a->Room().properties.at("C1");
    });
    std::vector<ValueMap> bReports;
    b->onRoomPropertiesChanged.Add([&](const ValueMap& changed) { bReports.push_back(changed); });

    const ValueMap write{{"C1", Value(1)}, {"li", Value(ValueArray{Value(1), Value(2)})}};
    ASSERT_TRUE(a->SetRoomProperties(write));
    ASSERT_EQ(aReports.size(), 1u);  // inside the write, before any Service
    EXPECT_EQ(seenInsideReport, Value(1));
    EXPECT_EQ(aReports[0], write);
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return !bReports.empty(); }));
    // The write held two keys, and b gets one report containing both. A report per key would make
    // the size 2 and let b act on a half-applied change.
    ASSERT_EQ(bReports.size(), 1u);
    EXPECT_EQ(bReports[0], write);
    EXPECT_EQ(b->Room().properties.at("C1"), Value(1));
    EXPECT_EQ(aReports.size(), 1u);  // no echo from the server

    // Not the master: refused locally, no report, nothing sent.
    EXPECT_FALSE(b->SetRoomProperties({{"s0", Value(5)}}));
    EXPECT_EQ(bReports.size(), 1u);

    std::vector<std::pair<std::int64_t, ValueMap>> playerReports;
    a->onPlayerPropertiesChanged.Add([&](const RoomPlayer& p, const ValueMap& changed) {
        playerReports.emplace_back(p.actor, changed);
    });
    // Unlike room properties, a player's own properties may be set by a client that is not the
    // master.
    ASSERT_TRUE(b->SetLocalPlayerProperties({{"pn", Value(40)}, {"r", Value("1500")}}));
    ASSERT_TRUE(Frames({a.get(), b.get()}, [&] { return !playerReports.empty(); }));
    // Actor 2 is b, the second to enter the room.
    EXPECT_EQ(playerReports[0].first, 2);
    EXPECT_EQ(playerReports[0].second.size(), 2u);
    EXPECT_EQ(a->Room().players.at(2).properties.at("pn"), Value(40));
}

TEST_F(RoomsClient, FailuresArriveAsTheirOwnReports) {
    auto a = Connected("a");
    // The client is itself one of the counted players, so the count is at least 1 as soon as it
    // has arrived.
    EXPECT_GE(a->Counts().players, 1);
    // Ok stands for "not reported yet" in all three variables, and the waits below end when a
    // handler replaces it.
    ErrorCode joinFailed = ErrorCode::Ok;
    ErrorCode randomFailed = ErrorCode::Ok;
    ErrorCode createFailed = ErrorCode::Ok;
    a->onJoinRoomFailed.Add([&](ErrorCode c, const std::string&) { joinFailed = c; });
    a->onJoinRandomFailed.Add([&](ErrorCode c, const std::string&) { randomFailed = c; });
    a->onCreateRoomFailed.Add([&](ErrorCode c, const std::string&) { createFailed = c; });
    ASSERT_TRUE(a->JoinRoom("FRIENDnone"));
    ASSERT_TRUE(Frames({a.get()}, [&] { return joinFailed != ErrorCode::Ok; }));
    EXPECT_EQ(joinFailed, ErrorCode::RoomNotFound);
    // No room has been created on this test's server so far, so no filter could find one.
    ASSERT_TRUE(a->JoinRandomRoom("Lobby1.01", "C0 = 0 AND C1 = 0"));
    ASSERT_TRUE(Frames({a.get()}, [&] { return randomFailed != ErrorCode::Ok; }));
    EXPECT_EQ(randomFailed, ErrorCode::NoMatchingRoom);

    auto b = Connected("b");
    // The temporary client c lives until the end of this statement, long enough for Pair to
    // finish. Client b stays in the room afterwards, so the name is still in use when a tries to
    // create it.
    Pair(*b, *Connected("c"), "taken");
    ASSERT_TRUE(a->CreateRoom("taken", Options(), false));
    ASSERT_TRUE(Frames({a.get()}, [&] { return createFailed != ErrorCode::Ok; }));
    EXPECT_EQ(createFailed, ErrorCode::RoomExists);
    // A refused creation leaves the client on the master server.
    EXPECT_EQ(a->GetState(), Client::State::OnMaster);

    // Leaving brings the client back to the master server.
    int arrivals = 0;
    bool left = false;
    b->onLeftRoom.Add([&] { left = true; });
    // Connected() cleared its own handler, so this counter misses the first arrival and reaches 1
    // only through the return from the room.
    b->onConnectedToMaster.Add([&] { ++arrivals; });
    ASSERT_TRUE(b->LeaveRoom());
    ASSERT_TRUE(Frames({b.get()}, [&] { return arrivals == 1; }));
    EXPECT_TRUE(left);
    EXPECT_FALSE(b->InRoom());
}

TEST_F(RoomsClient, HeldMessagesWaitAndArriveInOrder) {
    auto a = Connected("a");
    auto b = Connected("b");
    Pair(*a, *b, "hold");
    std::vector<std::int64_t> calls;
    // Each call carries its loop index as an integer, so AsInt has a value to dereference here.
    b->onRemoteCall.Add([&](const msg::RemoteCallEvent& e) { calls.push_back(*e.args.AsInt()); });
    b->SetMessageQueueRunning(false);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(a->RemoteCall(0, "RPCspawn", Value(i)));
    }
    // Give the calls ample time to reach b while it holds them.
    Frames(
        {a.get(), b.get()}, [] { return false; }, 200);
    // Frames kept servicing b for the whole 200 ms, so it is the hold that kept the calls back,
    // not a lack of Service.
    EXPECT_TRUE(calls.empty());
    b->SetMessageQueueRunning(true);
    // A single Service after the release has to deliver all five held calls, in the order they
    // were sent.
    b->Service();
    EXPECT_EQ(calls, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

TEST_F(RoomsClient, DisconnectsCarryTheirCause) {
    Client bad;
    // The starting values differ from the ones expected below, so those checks pass only if the
    // handler has run.
    DisconnectCause cause = DisconnectCause::ClientDisconnect;
    ErrorCode code = ErrorCode::Ok;
    std::string reason;
    bool ended = false;
    auto record = [&](DisconnectCause c, ErrorCode e, const std::string& r) {
        cause = c;
        code = e;
        reason = r;
        ended = true;
    };
    bad.onDisconnected.Add(record);
    ASSERT_TRUE(bad.Connect("127.0.0.1", server_->Port(), "1.01", "p", "not-a-token"));
    ASSERT_TRUE(Frames({&bad}, [&] { return ended; }));
    EXPECT_EQ(cause, DisconnectCause::Refused);
    EXPECT_EQ(code, ErrorCode::InvalidToken);
    EXPECT_EQ(reason, "invalid token");

    // Paused beyond the background time-out: the connection ends on resume.
    auto a = Connected("a");
    std::int64_t now = 0;
    // The test clock replaces real time and counts milliseconds, which lets the time-out be
    // crossed without waiting. It is installed before SetPaused so that the pause is measured from
    // 0.
    a->clock = [&now] { return now; };
    a->onDisconnected.Add(record);
    a->SetBackgroundTimeoutSeconds(10);
    // The refused client above left this true, which would make the next checks meaningless.
    ended = false;
    a->SetPaused(true);
    now += 5000;
    a->Service();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(a->IsConnected());
    // The pause now totals 5000 + 6000 = 11000 ms, past the limit of 10 seconds. The earlier
    // Service at 5000 ms was still within it.
    now += 6000;
    a->Service();
    EXPECT_TRUE(ended);
    EXPECT_EQ(cause, DisconnectCause::BackgroundTimeout);
    EXPECT_FALSE(a->IsConnected());
}

// No server is started here: the client is given an empty host and port 0, and offline mode
// supplies the arrival, the room and the events. SetOfflineMode comes before Connect, which would
// otherwise have nothing to reach.
TEST(RoomsClientOffline, OneLocalRoomAnswersEverything) {
    Client c;
    c.SetOfflineMode(true);
    bool arrived = false;
    std::int64_t master = 0;
    std::vector<std::string> events;
    c.onConnectedToMaster.Add([&] { arrived = true; });
    c.onJoinedRoom.Add([&](const RoomState& room) { master = room.master; });
    c.onInstantiate.Add([&](const msg::ObjectCreated& o) { events.push_back(o.templateName); });
    c.onRemoteCall.Add([&](const msg::RemoteCallEvent& e) { events.push_back(e.method); });
    ASSERT_TRUE(c.Connect("", 0, "1.01", "tutorial", ""));
    c.Service();
    ASSERT_TRUE(arrived);
    RoomOptions options;
    options.customProperties = {{"sg", Value(3)}};
    ASSERT_TRUE(c.CreateRoom("", options, false));
    c.Service();
    ASSERT_TRUE(c.InRoom());
    // The only player is actor 1 and also the master, so room writes are accepted as they would be
    // from an online master.
    EXPECT_EQ(master, 1);
    EXPECT_TRUE(c.IsMasterClient());
    EXPECT_EQ(c.Room().properties.at("sg"), Value(3));
    ASSERT_TRUE(c.Instantiate("Tank", {}, {}, 0, Value(ValueArray{}), false));
    ASSERT_TRUE(c.RemoteCall(1, "RPCfire", Value(ValueArray{})));
    c.Service();
    // The object and the call arrive in the order they were issued.
    EXPECT_EQ(events, (std::vector<std::string>{"Tank", "RPCfire"}));
    ASSERT_TRUE(c.SetRoomProperties({{"C1", Value(3)}}));
    // There is no Service between the write and this read, so the write takes effect at once, as
    // it does online.
    EXPECT_EQ(c.Room().properties.at("C1"), Value(3));
}

}  // namespace
}  // namespace rooms::test
