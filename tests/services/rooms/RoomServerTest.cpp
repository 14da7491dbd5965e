// The real zephurra-rooms process on a free loopback port, driven by test clients.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>

#include "TestClient.h"
#include "rooms/RoomServerProcess.h"
#include "services/rooms/protocol/ErrorCode.h"
#include "services/rooms/server/TokenVerifier.h"

namespace rooms::test {
namespace {

using msg::MessageType;

// Given to the server on its command line and used by Token() to sign, so the two must be the same
// value for a login to succeed.
constexpr const char* kSecret = "test-room-secret";

// Wall-clock time, because the expiry is written here and judged in another process, and a steady
// clock has no meaning that has to hold across processes.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The lifetime is added to the present second, so a negative one makes a token that has already
// run out: -5 expired five seconds ago.
std::string Token(const std::string& player, std::int64_t lifetime = 300) {
    return TokenVerifier::Sign(player, NowSeconds() + lifetime, kSecret);
}

// C0, C1 and C2 can be searched from the lobby. A property under another key, such as "sg",
// reaches players who join but cannot be used in a filter, and several tests depend on that
// difference.
msg::CreateRoom Options(const std::string& name, const std::string& lobby, ValueMap props = {},
                        std::int64_t maxPlayers = 6) {
    msg::CreateRoom m;
    m.name = name;
    m.maxPlayers = maxPlayers;
    m.visible = true;
    m.open = true;
    m.properties = std::move(props);
    m.lobbyKeys = {"C0", "C1", "C2"};
    m.lobby = lobby;
    return m;
}

msg::JoinRandom Random(const std::string& lobby, const std::string& filter) {
    msg::JoinRandom m;
    m.lobby = lobby;
    m.filter = filter;
    return m;
}

msg::JoinRoom Join(const std::string& name) {
    msg::JoinRoom m;
    m.name = name;
    return m;
}

// Messages carry codes as plain integers while the tests name them by enumerator; this turns the
// name into what is compared.
std::int64_t Code(ErrorCode c) {
    return static_cast<std::int64_t>(c);
}

// Reads one Prometheus sample.
std::int64_t Metric(const std::string& text, const std::string& name) {
    std::smatch m;
    // The name is followed by a label block in braces, a space and a whole number, and the number
    // is the captured group. A sample without labels is not found. The name goes into the pattern
    // unescaped, so it must hold no special characters.
    if (std::regex_search(text, m, std::regex(name + R"(\{[^}]*\} (-?[0-9]+))"))) {
        return std::stoll(m[1]);
    }
    // A missing sample gives -1, which fails the checks used here for equality, at least and
    // greater than, so a renamed metric is noticed instead of passing as zero.
    return -1;
}

class RoomsServer : public ::testing::Test {
  protected:
    // Every test gets a process of its own, so rooms, players and counters start from nothing. The
    // limits are set low so that the abuse tests can exceed them in a short run: 300 messages a
    // second, 8 bad messages and 4096 bytes.
    void SetUp() override {
        server_ = std::make_unique<RoomServerProcess>(
            std::vector<std::string>{"--token-secret", kSecret, "--max-messages-per-second", "300",
                                     "--max-bad-messages", "8", "--max-message-bytes", "4096"});
        ASSERT_TRUE(server_->Started());
    }

    // A crash, or a sanitizer report at exit, shows here as a bad exit status.
    void TearDown() override { EXPECT_EQ(server_->Stop(), 0); }

    // The token is made for the same id that logs in. The caller owns the client, and destroying
    // it is how the tests lose a connection without a LeaveRoom, so it has to be kept for as long
    // as the player should stay.
    std::unique_ptr<TestClient> Player(const std::string& id, const std::string& app = "1.01") {
        auto client = std::make_unique<TestClient>();
        EXPECT_TRUE(client->Login(server_->Port(), id, Token(id), app)) << id;
        return client;
    }

    // Creating is answered with JoinedRoom, as joining is, because the creator is in the room from
    // the start. The result is empty when the answer does not come.
    std::optional<msg::JoinedRoom> Create(TestClient& c, const msg::CreateRoom& m) {
        c.Send(m);
        return c.Expect<msg::JoinedRoom>();
    }

    std::unique_ptr<RoomServerProcess> server_;
};

TEST_F(RoomsServer, ConnectRefusesBadTokensWithTheirReason) {
    struct Case {
        const char* what;
        std::string token;
        std::int64_t protocol;
        ErrorCode code;
        const char* reason;
    };
    // Every case connects as "p1" and spoils one thing: the expiry, the signing secret, the player
    // the token was made for, the shape of the token, or the protocol version. That ties each
    // reason to its own cause.
    const Case cases[] = {
        {"expired", Token("p1", -5), msg::kProtocolVersion, ErrorCode::TokenExpired,
         "token expired"},
        {"wrong secret", TokenVerifier::Sign("p1", NowSeconds() + 60, "guess"),
         msg::kProtocolVersion, ErrorCode::InvalidToken, "invalid token signature"},
        {"other player", Token("p2"), msg::kProtocolVersion, ErrorCode::InvalidToken,
         "token is not for this player"},
        {"garbage", "abc", msg::kProtocolVersion, ErrorCode::InvalidToken, "invalid token"},
        {"old protocol", Token("p1"), 99, ErrorCode::VersionMismatch,
         "unsupported protocol version 99 (server speaks 1)"},
    };
    for (const Case& c : cases) {
        TestClient client;
        ASSERT_TRUE(client.ConnectTransport(server_->Port())) << c.what;
        msg::Connect connect;
        connect.protocolVersion = c.protocol;
        connect.appVersion = "1.01";
        connect.playerId = "p1";
        connect.token = c.token;
        client.Send(connect);
        auto refused = client.Expect<msg::Refused>();
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(refused->code, Code(c.code)) << c.what;
        EXPECT_EQ(refused->reason, c.reason) << c.what;
        // The refusal has to arrive before the connection goes, since the reason would otherwise
        // be lost. After that a last look without waiting makes sure the client was not told
        // Connected as well.
        EXPECT_TRUE(client.WaitDisconnected(3000)) << c.what;
        EXPECT_FALSE(client.Expect<msg::Connected>(0)) << c.what;
    }
    // Anything but a connect request first is refused too.
    TestClient early;
    ASSERT_TRUE(early.ConnectTransport(server_->Port()));
    early.Send(Join("x"));
    auto refused = early.Expect<msg::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::NotAuthenticated));

    // The same id with a proper token gets in at once, so the refusals before it are not held
    // against the player.
    auto good = Player("p1");
    EXPECT_FALSE(good->Disconnected());
}

TEST_F(RoomsServer, RandomJoinFindsTheRoomOnceTheWindowIsWideEnough) {
    auto host = Player("host");
    auto room = Create(
        *host,
        Options("ranked", "Lobby1.01",
                {{"C0", Value(1)}, {"C1", Value(0)}, {"C2", Value(1523)}, {"sg", Value(2)}}));
    ASSERT_TRUE(room);
    auto seeker = Player("seeker");
    // Only lobby-visible keys can be filtered on.
    seeker->Send(Random("Lobby1.01", "sg = 2"));
    auto hidden = seeker->Expect<msg::OperationFailed>();
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->code, Code(ErrorCode::NoMatchingRoom));

    const int rating = 1000;
    // The window grows around a rating of 1000 and the room has C2 = 1523. At 400 it covers 600 up
    // to but not including 1400 and misses; at 1000 it covers 0 up to 2000 and finds the room.
    for (int range : {50, 100, 200, 400, 1000}) {
        // The lower bound is cut off at zero. It comes into play at the edge, where the last range
        // gives exactly 0, and it keeps a negative number out of the filter text.
        const std::string filter =
            "C0 = 1 AND C1 = 0 AND C2 >= " + std::to_string(std::max(0, rating - range)) +
            " AND C2 < " + std::to_string(rating + range);
        seeker->Send(Random("Lobby1.01", filter));
        if (range < 1000) {
            auto failed = seeker->Expect<msg::OperationFailed>();
            ASSERT_TRUE(failed) << filter;
            EXPECT_EQ(failed->code, Code(ErrorCode::NoMatchingRoom));
            EXPECT_EQ(failed->operation, static_cast<int>(MessageType::JoinRandom));
            EXPECT_EQ(failed->reason, "no matching room");
        } else {
            auto joined = seeker->Expect<msg::JoinedRoom>();
            ASSERT_TRUE(joined) << filter;
            EXPECT_EQ(joined->name, "ranked");
            // The host is actor 1, so the first to find the room is 2. The seeker also gets "sg"
            // on joining, the same key it could not search for.
            EXPECT_EQ(joined->actor, 2);
            EXPECT_EQ(joined->properties.at("sg"), Value(2));
        }
    }
    // Another lobby name (another version) never sees it.
    auto other = Player("other");
    other->Send(Random("Lobby2.00", ""));
    auto failed = other->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::NoMatchingRoom));
}

TEST_F(RoomsServer, RandomJoinFillsTheFullestRoomThenTheOldest) {
    const std::string lobby = "fill";
    // Holds the clients for the whole test. Letting one go would close its connection and change
    // how full its room is, which is what the search is decided by.
    std::vector<std::unique_ptr<TestClient>> members;
    // Builds a room with the given number of players, so the order of the calls is the order of
    // age. The ASSERTs inside return from this lambda and not from the test, though the test is
    // still marked as failed.
    auto make = [&](const std::string& name, int c0, int players) {
        auto first = Player(name + "-1");
        ASSERT_TRUE(Create(*first, Options(name, lobby, {{"C0", Value(c0)}})));
        members.push_back(std::move(first));
        for (int i = 2; i <= players; ++i) {
            auto p = Player(name + "-" + std::to_string(i));
            p->Send(Join(name));
            ASSERT_TRUE(p->Expect<msg::JoinedRoom>());
            members.push_back(std::move(p));
        }
    };
    // A has one player and is the oldest, B and C have two, D and E have one. Choosing B over A
    // shows that fill comes before age, and choosing B over C that age decides a tie.
    make("A", 1, 1);
    make("B", 1, 2);
    make("C", 1, 2);
    make("D", 5, 1);
    make("E", 5, 1);
    auto seeker = Player("seeker");
    seeker->Send(Random(lobby, "C0 = 1"));
    auto joined = seeker->Expect<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->name, "B");  // B and C are fullest; B is older
    auto second = Player("seeker2");
    // The first seeker went into B, which does not match C0 = 5, so D and E still have one player
    // each and the older one is taken.
    second->Send(Random(lobby, "C0 = 5"));
    joined = second->Expect<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->name, "D");
}

TEST_F(RoomsServer, HiddenRoomIsSkippedByRandomJoinButJoinableByName) {
    auto creator = Player("creator");
    auto options = Options("FRIENDabc", "Lobby1.01", {{"C0", Value(0)}, {"C1", Value(0)}});
    options.visible = false;
    ASSERT_TRUE(Create(*creator, options));
    auto stranger = Player("stranger");
    stranger->Send(Random("Lobby1.01", ""));
    auto failed = stranger->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::NoMatchingRoom));
    auto friendPlayer = Player("friend");
    friendPlayer->Send(Join("FRIENDabc"));
    auto joined = friendPlayer->Expect<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    EXPECT_FALSE(joined->visible);
    // Hidden concerns the search alone: a player who knows the name joins as usual and is listed
    // as actor 2.
    EXPECT_EQ(joined->actors, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(RoomsServer, RoomOperationsAreRefusedWithTheirReasons) {
    auto a = Player("a");
    ASSERT_TRUE(Create(*a, Options("dup", "L")));
    // With room for one player it is full as soon as its creator is in.
    auto solo = Options("solo", "L", {}, 1);
    auto b = Player("b");
    ASSERT_TRUE(Create(*b, solo));
    auto shut = Options("shut", "L");
    // Created closed from the start: the creator is still admitted, and anyone who comes later is
    // refused.
    shut.open = false;
    auto c = Player("c");
    ASSERT_TRUE(Create(*c, shut));

    // This player stays outside any room through all the cases, because each attempt is refused.
    // Otherwise the next one would be answered with "already in a room".
    auto d = Player("d");
    struct Case {
        const char* what;
        std::function<void()> send;
        MessageType op;
        ErrorCode code;
        const char* reason;
    };
    const Case cases[] = {
        {"create existing", [&] { d->Send(Options("dup", "L")); }, MessageType::CreateRoom,
         ErrorCode::RoomExists, "room already exists"},
        {"join full", [&] { d->Send(Join("solo")); }, MessageType::JoinRoom, ErrorCode::RoomFull,
         "room full"},
        {"join closed", [&] { d->Send(Join("shut")); }, MessageType::JoinRoom,
         ErrorCode::RoomClosed, "room closed"},
        {"join missing", [&] { d->Send(Join("nowhere")); }, MessageType::JoinRoom,
         ErrorCode::RoomNotFound, "room not found"},
        {"join-or-create a full room",
         [&] {
             // The six places asked for here do not apply to a room that exists, which keeps its
             // own limit of one. The failure is reported under CreateRoom, the operation that was
             // sent, although joining is what failed.
             auto m = Options("solo", "L");
             m.joinIfExists = true;
             d->Send(m);
         },
         MessageType::CreateRoom, ErrorCode::RoomFull, "room full"},
    };
    for (const Case& k : cases) {
        k.send();
        auto failed = d->Expect<msg::OperationFailed>();
        ASSERT_TRUE(failed) << k.what;
        EXPECT_EQ(failed->operation, static_cast<int>(k.op)) << k.what;
        EXPECT_EQ(failed->code, Code(k.code)) << k.what;
        EXPECT_EQ(failed->reason, k.reason) << k.what;
    }
    // Join-or-create joins an existing room, and creates a missing one.
    auto joinOrCreate = Options("dup", "L");
    joinOrCreate.joinIfExists = true;
    auto joined = Create(*d, joinOrCreate);
    ASSERT_TRUE(joined);
    // The created flag is what tells the two outcomes apart, since both are answered with
    // JoinedRoom. Here d enters as the second actor of a room that a made; the renamed request
    // below sets up a new one.
    EXPECT_FALSE(joined->created);
    EXPECT_EQ(joined->actor, 2);
    auto e = Player("e");
    joinOrCreate.name = "fresh";
    joined = Create(*e, joinOrCreate);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->created);
    // No name: the server picks a unique one.
    auto f = Player("f");
    auto unnamed = Create(*f, Options("", "L"));
    ASSERT_TRUE(unnamed);
    EXPECT_FALSE(unnamed->name.empty());
    EXPECT_TRUE(unnamed->created);
    // Another application version has its own rooms.
    auto g = Player("g", "2.00");
    g->Send(Join("dup"));
    auto failed = g->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::RoomNotFound));
}

TEST_F(RoomsServer, PropertyChangesReachTheOthersTogetherAndWritesAreChecked) {
    auto a = Player("a");
    // No actor number is set, and the properties are taken as the sender's own. They are sent
    // before any room exists, so the check after b's join shows that the server kept them with the
    // connection.
    msg::SetPlayerProperties mine;
    mine.properties = {{"r", Value("1500.5")}, {"pn", Value(20)}};
    a->Send(mine);  // before any room: kept and carried into the room
    ASSERT_TRUE(Create(*a, Options("props", "P", {{"C0", Value(0)}, {"C1", Value(0)}})));
    auto b = Player("b");
    b->Send(Join("props"));
    auto joined = b->Expect<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    // One entry for each player in the room, in actor order: index 0 is a and index 1 is b, who
    // has written nothing yet.
    ASSERT_EQ(joined->playerProperties.size(), 2u);
    EXPECT_EQ(joined->playerProperties[0].at("r"), Value("1500.5"));
    ASSERT_TRUE(a->Expect<msg::PlayerEntered>());

    msg::SetRoomProperties state;
    state.properties = {{"C1", Value(1)}, {"li", Value(ValueArray{Value(1), Value(2)})}};
    a->Send(state);
    auto changed = b->Expect<msg::RoomPropertiesChanged>();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->actor, 1);
    EXPECT_EQ(changed->properties, state.properties);  // both keys in one report

    // b is not the master, so this write is refused as a whole. The late joiner further down
    // checks that "s0" did not get into the room.
    msg::SetRoomProperties forged;
    forged.properties = {{"s0", Value(99)}};
    b->Send(forged);
    auto refused = b->Expect<msg::OperationFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::NotMaster));

    msg::SetPlayerProperties ping;
    ping.actor = 2;
    ping.properties = {{"pn", Value(33)}};
    b->Send(ping);
    auto playerChanged = a->Expect<msg::PlayerPropertiesChanged>();
    ASSERT_TRUE(playerChanged);
    EXPECT_EQ(playerChanged->actor, 2);
    EXPECT_EQ(playerChanged->properties.at("pn"), Value(33));
    msg::SetPlayerProperties other;
    other.actor = 1;
    other.properties = {{"pn", Value(999)}};
    b->Send(other);
    refused = b->Expect<msg::OperationFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::NotAllowed));

    // Sent twice in this test: first by b, who is refused, and at the end by the master a, for
    // whom the same message closes the room.
    msg::SetRoomOptions close;
    close.maxPlayers = 6;
    close.visible = true;
    close.open = false;
    b->Send(close);
    refused = b->Expect<msg::OperationFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::NotMaster));

    // The writer gets no echo of its own writes; the refused ones changed nothing.
    a->Pump(100);
    EXPECT_TRUE(a->All<msg::RoomPropertiesChanged>().empty());
    EXPECT_TRUE(a->All<msg::PlayerPropertiesChanged>().empty());
    // A new player is handed the server's full state, which makes it a way to read what was really
    // stored: C1 changed, no "s0", and a's "pn" still 20 after b tried to set it to 999.
    auto late = Player("late");
    late->Send(Join("props"));
    joined = late->Expect<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->properties.at("C1"), Value(1));
    EXPECT_EQ(joined->properties.count("s0"), 0u);
    EXPECT_EQ(joined->playerProperties[0].at("pn"), Value(20));
    EXPECT_EQ(joined->playerProperties[1].at("pn"), Value(33));

    // The lobby sees the new state: a filter for waiting rooms no longer finds it.
    auto seeker = Player("seeker");
    seeker->Send(Random("P", "C1 = 0"));
    auto failed = seeker->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::NoMatchingRoom));
    // The master closes it; the report reaches everyone and joins are refused.
    a->Send(close);
    auto options = b->Expect<msg::RoomOptionsChanged>();
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->open);
    seeker->Send(Join("props"));
    failed = seeker->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::RoomClosed));
}

TEST_F(RoomsServer, MasterMovesOnLeaveAndOnRequest) {
    auto a = Player("a");
    auto created = Create(*a, Options("m", "M"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->master, 1);
    auto b = Player("b");
    auto c = Player("c");
    // b joins before c, which makes them actors 2 and 3. The hand-over below names actor 3 and
    // relies on this order.
    for (auto* p : {b.get(), c.get()}) {
        p->Send(Join("m"));
        ASSERT_TRUE(p->Expect<msg::JoinedRoom>());
    }
    msg::SetMaster toC;
    toC.actor = 3;
    b->Send(toC);
    auto refused = b->Expect<msg::OperationFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::NotMaster));

    a->Send(toC);
    for (auto* p : {a.get(), b.get(), c.get()}) {
        auto changed = p->Expect<msg::MasterChanged>();
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->master, 3);
        EXPECT_EQ(changed->previous, 1);
    }
    c->Send(msg::LeaveRoom{});
    ASSERT_TRUE(c->Expect<msg::LeftRoom>());
    // Stats follow the leaving: one room, three players connected, two of them in the room and c
    // outside it, which is what playersOnMaster counts.
    auto stats = c->Expect<msg::Stats>();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->rooms, 1);
    EXPECT_EQ(stats->players, 3);
    EXPECT_EQ(stats->playersInRooms, 2);
    EXPECT_EQ(stats->playersOnMaster, 1);
    for (auto* p : {a.get(), b.get()}) {
        auto left = p->Expect<msg::PlayerLeft>();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->actor, 3);
        auto changed = p->Expect<msg::MasterChanged>();
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->master, 1);  // lowest actor present
    }
    a.reset();  // drops without leaving
    // Waits longer than elsewhere, because no leave message is sent and the server first has to
    // notice that the connection is gone.
    auto changed = b->Expect<msg::MasterChanged>(6000);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->master, 2);
}

TEST_F(RoomsServer, RemoteCallsAreSeenInOneOrderByEveryClient) {
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < 3; ++i) {
        players.push_back(Player("p" + std::to_string(i)));
    }
    ASSERT_TRUE(Create(*players[0], Options("rpc", "R")));
    for (int i = 1; i < 3; ++i) {
        players[i]->Send(Join("rpc"));
        ASSERT_TRUE(players[i]->Expect<msg::JoinedRoom>());
    }
    constexpr int kCalls = 30;
    for (int n = 0; n < kCalls; ++n) {
        for (int i = 0; i < 3; ++i) {
            msg::RemoteCall call;
            call.method = "RPCfire";
            // Each call carries the index of its sender and a running number, so a receiver can
            // check both who sent it and where it belongs in that sender's own sequence.
            call.args = Value(ValueArray{Value(i), Value(n)});
            players[i]->Send(call);
        }
    }
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> seen(3);
    for (int i = 0; i < 3; ++i) {
        // Three players with 30 calls each make 90 events for every client, its own calls
        // included, since the sender hears them through the server like the others.
        auto events = players[i]->Collect<msg::RemoteCallEvent>(3 * kCalls);
        ASSERT_EQ(events.size(), 3u * kCalls) << "client " << i;
        for (const auto& e : events) {
            const auto& args = *e.args.AsArray();
            // Index 0 created the room and the others joined in turn, so index i is actor i + 1.
            EXPECT_EQ(*args[0].AsInt() + 1, e.sender);
            seen[i].emplace_back(e.sender, *args[1].AsInt());
        }
    }
    // How the three senders are mixed is left open, but all clients must see the same mixture.
    // Comparing the whole lists checks that in one step.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    std::map<std::int64_t, std::int64_t> next;
    for (const auto& [sender, n] : seen[0]) {
        // A missing map entry starts at 0, so each sender's numbers must run 0, 1, 2 and on
        // without a gap or a swap. The first list is enough, as the others were shown to be equal.
        EXPECT_EQ(n, next[sender]++) << "sender " << sender;
    }
}

// The server walks ENet's peer slots only up to the last one in use; slots freed at the top
// must not cut off anyone below them, and new connections must still find slots above.
TEST_F(RoomsServer, PeersStayServedAsTheSlotsInUseShrinkAndGrow) {
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < 5; ++i) {
        players.push_back(Player("s" + std::to_string(i)));
    }
    ASSERT_TRUE(Create(*players[0], Options("slots", "S")));
    players[1]->Send(Join("slots"));
    ASSERT_TRUE(players[1]->Expect<msg::JoinedRoom>());
    // One player calls, and every client in the list, the caller too, must see that mark. Events
    // with another mark are skipped, so each call needs a mark of its own; otherwise an event left
    // from an earlier round could be taken for the new one. The loop ends when no further event
    // arrives in time.
    auto everyoneHears = [&](TestClient& caller, std::int64_t mark) {
        msg::RemoteCall call;
        call.method = "RPCmark";
        call.args = Value(ValueArray{Value(mark)});
        caller.Send(call);
        for (auto& p : players) {
            bool heard = false;
            while (auto e = p->Expect<msg::RemoteCallEvent>()) {
                if (*(*e->args.AsArray())[0].AsInt() == mark) {
                    heard = true;
                    break;
                }
            }
            EXPECT_TRUE(heard) << "mark " << mark;
        }
    };
    // The top three leave; once the server's tick has trimmed the walk, the two below still
    // talk both ways.
    players.resize(2);
    // Roughly 200 ms in small turns, so the server gets its ticks while both clients go on
    // handling their connections.
    for (int t = 0; t < 20; ++t) {
        players[0]->Pump(5);
        players[1]->Pump(5);
    }
    everyoneHears(*players[1], 1);
    everyoneHears(*players[0], 2);
    // Newcomers connect above the trimmed walk, join, and are heard from the top slot after the
    // next trim.
    for (int i = 0; i < 4; ++i) {
        players.push_back(Player("t" + std::to_string(i)));
        players.back()->Send(Join("slots"));
        ASSERT_TRUE(players.back()->Expect<msg::JoinedRoom>()) << i;
    }
    for (int t = 0; t < 20; ++t) {
        for (auto& p : players) {
            p->Pump(2);
        }
    }
    // The newest player speaks first and the oldest after it, so both ends of the slots are tried
    // as senders while all six listen.
    everyoneHears(*players.back(), 3);
    everyoneHears(*players[0], 4);
}

TEST_F(RoomsServer, ObjectsAreCachedForLateJoinersAndFollowTheirCreators) {
    auto a = Player("a");
    ASSERT_TRUE(Create(*a, Options("obj", "O")));
    msg::Instantiate tank;
    tank.templateName = "Tank";
    tank.position = {1, 0, 2};
    tank.rotation = {0, 0.7071f, 0, 0.7071f};
    // Numbers, texts and a boolean in one array: b later receives this from the cache and is
    // compared with the original, so all of it has to survive being stored.
    tank.data = Value(ValueArray{Value(1), Value("nick"), Value(false), Value(0), Value(1),
                                 Value(3), Value(2), Value(4), Value("perks")});
    a->Send(tank);
    msg::Instantiate food;
    food.templateName = "Food";
    food.roomOwned = true;
    a->Send(food);
    // The creator is told of its own objects as well, which is how it learns the view numbers the
    // server gave them. Owner 0 marks an object of the room.
    auto tankCreated = a->Expect<msg::ObjectCreated>();
    auto foodCreated = a->Expect<msg::ObjectCreated>();
    ASSERT_TRUE(tankCreated && foodCreated);
    EXPECT_EQ(tankCreated->owner, 1);
    EXPECT_EQ(foodCreated->owner, 0);

    auto b = Player("b");
    b->Send(Join("obj"));
    ASSERT_TRUE(b->Expect<msg::JoinedRoom>());
    auto cached = b->Collect<msg::ObjectCreated>(2);
    ASSERT_EQ(cached.size(), 2u);
    // Whole messages are compared, so a late joiner must be given the same objects in the same
    // order as those who were there when they were made.
    EXPECT_EQ(cached[0], *tankCreated);
    EXPECT_EQ(cached[1], *foodCreated);
    b->Clear();

    // Room objects belong to the master; another player's object to its owner.
    msg::Instantiate forged = food;
    b->Send(forged);
    msg::Destroy destroyFood;
    destroyFood.viewId = foodCreated->viewId;
    b->Send(destroyFood);
    msg::Destroy destroyTank;
    destroyTank.viewId = tankCreated->viewId;
    b->Send(destroyTank);
    msg::TransferOwnership grab;
    grab.viewId = foodCreated->viewId;
    grab.owner = 2;
    b->Send(grab);
    // In the order the four requests were sent: create a room object, destroy one, destroy a's
    // tank, take over the food. The tank gives NotAllowed because it belongs to a player; the
    // others concern the room's objects and need the master.
    const ErrorCode expected[] = {ErrorCode::NotMaster, ErrorCode::NotMaster, ErrorCode::NotAllowed,
                                  ErrorCode::NotMaster};
    for (ErrorCode code : expected) {
        auto refused = b->Expect<msg::OperationFailed>();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->code, Code(code));
    }

    // a is both the creator of the tank and the master, so its leaving removes the tank, keeps the
    // room's food and makes b the master, who needs that role for the hand-over below.
    a->Send(msg::LeaveRoom{});
    auto gone = b->Expect<msg::ObjectDestroyed>();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->viewId, tankCreated->viewId);
    ASSERT_TRUE(b->Expect<msg::MasterChanged>());

    auto c = Player("c");
    c->Send(Join("obj"));
    ASSERT_TRUE(c->Expect<msg::JoinedRoom>());
    // Gives a second object time to show up before the list is counted; otherwise the check for
    // exactly one could pass too early.
    c->Pump(100);
    auto remaining = c->All<msg::ObjectCreated>();
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0].viewId, foodCreated->viewId);

    // The new master hands the room object to c; then only c's transforms are relayed.
    b->Send(grab = msg::TransferOwnership{foodCreated->viewId, 3});
    auto moved = c->Expect<msg::OwnershipChanged>();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->owner, 3);
    ASSERT_TRUE(b->Expect<msg::OwnershipChanged>());
    msg::Transform t;
    t.viewId = foodCreated->viewId;
    // b is the master but has just handed the object to c, so none of these five may reach c.
    // Their x values run from 0 to 4, which keeps them apart from the ones c sends next.
    for (int i = 0; i < 5; ++i) {
        t.position = {static_cast<float>(i), 0, 0};
        b->Send(t);
    }
    c->Pump(200);
    EXPECT_TRUE(c->All<msg::TransformEvent>().empty());
    for (int i = 0; i < 5; ++i) {
        t.position = {static_cast<float>(10 + i), 0, 0};
        c->Send(t);
        c->Pump(10);
    }
    // One of c's five transforms is enough, so the test does not depend on each of them getting
    // through. An x of at least 10 can come from c alone.
    auto relayed = b->Collect<msg::TransformEvent>(1);
    ASSERT_FALSE(relayed.empty());
    EXPECT_EQ(relayed.back().sender, 3);
    EXPECT_GE(relayed.back().position.x, 10.0f);
    // The room object stays after its current owner leaves, back with the room.
    c->Send(msg::LeaveRoom{});
    auto back = b->Expect<msg::OwnershipChanged>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner, 0);
    // Expect took the tank's report out of the queue earlier, so an ObjectDestroyed found here
    // would be about the food.
    EXPECT_TRUE(b->All<msg::ObjectDestroyed>().empty());
}

TEST_F(RoomsServer, DroppedPlayerKeepsItsSlotForThePlayerTtl) {
    auto a = Player("a");
    auto kept = Options("ttl", "T", {}, 2);
    // Everything up to b's return has to happen within these five seconds, the wait for the lost
    // connection not included, as the slot is kept from the drop onwards.
    kept.playerTtlMs = 5000;
    ASSERT_TRUE(Create(*a, kept));
    auto b = Player("b");
    b->Send(Join("ttl"));
    ASSERT_TRUE(b->Expect<msg::JoinedRoom>());
    msg::Instantiate tank;
    tank.templateName = "Tank";
    b->Send(tank);
    auto tankCreated = a->Expect<msg::ObjectCreated>();
    ASSERT_TRUE(tankCreated);
    // Destroying the client ends the connection without a LeaveRoom, which is the difference
    // between a kept slot and one given up at once.
    b.reset();  // connection lost, no leave
    auto inactive = a->Expect<msg::PlayerInactive>(3000);
    ASSERT_TRUE(inactive);
    EXPECT_EQ(inactive->actor, 2);
    // The slot still counts: a stranger finds the room full.
    auto c = Player("c");
    c->Send(Join("ttl"));
    auto refused = c->Expect<msg::OperationFailed>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::RoomFull));
    // The same player comes back as the same actor and finds its object.
    auto back = Player("b");
    back->Send(Join("ttl"));
    auto joined = back->Expect<msg::JoinedRoom>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->actor, 2);
    auto objects = back->Collect<msg::ObjectCreated>(1);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].viewId, tankCreated->viewId);
    // For a the return looks like an arrival with the old number: PlayerEntered for actor 2, with
    // no PlayerLeft and no destroyed object in between.
    auto entered = a->Expect<msg::PlayerEntered>();
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->actor, 2);
    EXPECT_TRUE(a->All<msg::PlayerLeft>().empty());
    EXPECT_TRUE(a->All<msg::ObjectDestroyed>().empty());

    // Past the time-to-live the player is gone for good, objects and all.
    auto d = Player("d");
    auto brief = Options("brief", "T");
    // Short enough to run out while the test waits: d first hears that e is inactive, then that it
    // has left, and then that its tank is gone.
    brief.playerTtlMs = 200;
    ASSERT_TRUE(Create(*d, brief));
    auto e = Player("e");
    e->Send(Join("brief"));
    ASSERT_TRUE(e->Expect<msg::JoinedRoom>());
    e->Send(tank);
    ASSERT_TRUE(d->Expect<msg::ObjectCreated>());
    e.reset();
    ASSERT_TRUE(d->Expect<msg::PlayerInactive>(3000));
    auto left = d->Expect<msg::PlayerLeft>(3000);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->actor, 2);
    EXPECT_TRUE(d->Expect<msg::ObjectDestroyed>());
}

TEST_F(RoomsServer, MalformedFilterIsAnsweredAndTheConnectionStays) {
    auto p = Player("p");
    p->Send(Random("L", "C0 = = 1"));
    auto failed = p->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::BadFilter));
    // rfind with position 0 matches at the very start only, so this tests for the prefix and
    // leaves the detail after it open.
    EXPECT_EQ(failed->reason.rfind("bad filter: ", 0), 0u);
    msg::Ping ping;
    ping.clientTimeMs = 42;
    // The ping comes after the refusal, so its answer shows that the same connection is still
    // being served.
    p->Send(ping);
    auto pong = p->Expect<msg::Pong>();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->clientTimeMs, 42);
}

TEST_F(RoomsServer, GarbageFloodIsDroppedCountedAndTheServerKeepsServing) {
    auto host = Player("host");
    ASSERT_TRUE(Create(*host, Options("busy", "G")));

    // A plain UDP socket beside the clients, so these datagrams belong to no connection and reach
    // the server's port as they are.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int i = 0; i < 3000; ++i) {
        std::uint8_t buffer[256];
        // The remainder is 0 to 255, so the size is 1 to 256: never empty and never beyond the
        // buffer.
        const std::size_t size = random() % sizeof buffer + 1;
        for (std::size_t j = 0; j < size; ++j) {
            buffer[j] = static_cast<std::uint8_t>(random());
        }
        sendto(fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    close(fd);

    // Garbage inside a valid connection: dropped, counted, then the sender is cut off.
    auto abuser = Player("abuser");
    // The server was started with a limit of 8 bad messages, so the ninth is over it; 20 leave
    // some to spare. Unlike the datagrams above, these come from a logged-in player and are
    // counted against that player.
    for (int i = 0; i < 20; ++i) {
        abuser->SendBytes({0xc1, static_cast<std::uint8_t>(i)}, 0);
    }
    auto refused = abuser->Expect<msg::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::TooManyBadMessages));
    EXPECT_TRUE(abuser->WaitDisconnected(3000));

    auto guest = Player("guest");
    guest->Send(Join("busy"));
    ASSERT_TRUE(guest->Expect<msg::JoinedRoom>());
    ASSERT_TRUE(host->Expect<msg::PlayerEntered>());

    const std::string metrics = server_->Get("/metrics");
    // 3000 were sent, but UDP promises no delivery, so a third is asked for and not the exact
    // number. Bad messages are at least nine, the limit of eight and the one that broke it.
    EXPECT_GT(Metric(metrics, "zephurra_rooms_garbage_datagrams_total"), 1000);
    EXPECT_GE(Metric(metrics, "zephurra_rooms_bad_messages_total"), 9);
    EXPECT_EQ(Metric(metrics, "zephurra_rooms_abusers_disconnected_total"), 1);
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object,
    // so the ASSERT below reports it instead of an exception ending the test.
    auto status = nlohmann::json::parse(server_->Get("/status"), nullptr, false);
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status["region"], "test");
    EXPECT_EQ(status["rooms"], 1);
    // Host and guest. The abuser was cut off and no longer counts, and the flood from the bare
    // socket made no players.
    EXPECT_EQ(status["players"], 2);
    EXPECT_EQ(status["playersInRooms"], 2);
}

TEST_F(RoomsServer, FloodingOrOversizedSendersAreDisconnectedWithAReason) {
    auto flooder = Player("flooder");
    msg::Ping ping;
    // Up to 1000 pings as fast as they can be sent, against 300 a second. The short pump at every
    // hundredth turn moves the traffic along and lets the loop see that the server has hung up.
    for (int i = 0; i < 1000 && !flooder->Disconnected(); ++i) {
        flooder->Send(ping);
        if (i % 100 == 0) {
            flooder->Pump(1);
        }
    }
    auto refused = flooder->Expect<msg::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::RateLimited));
    EXPECT_EQ(refused->reason, "rate limit exceeded");
    EXPECT_TRUE(flooder->WaitDisconnected(3000));

    // Just over the cap (4 KiB here), 64 KiB and 1 MiB, reliable or not: each is refused at
    // once, never left to stall until the connection times out.
    int sizers = 0;
    // Each size gets a new client, because the one before was disconnected. The counter gives each
    // its name and is used at the end to work out the expected total.
    for (const auto& [size, reliable] : {std::pair{6000, true}, std::pair{64 * 1024, true},
                                         std::pair{1 << 20, true}, std::pair{64 * 1024, false}}) {
        auto big = Player("big" + std::to_string(sizers++));
        msg::RemoteCall call;
        call.method = "RPCbig";
        call.args = Value(std::string(static_cast<std::size_t>(size), 'x'));
        if (reliable) {
            big->Send(call);
        } else {
            // The unreliable variant is encoded here and sent as raw bytes on channel 1, since
            // Send is used for the reliable ones.
            big->SendBytes(msg::Encode(call), 1);
        }
        const auto sent = std::chrono::steady_clock::now();
        refused = big->Expect<msg::Refused>(3000);
        ASSERT_TRUE(refused) << size;
        EXPECT_EQ(refused->code, Code(ErrorCode::MessageTooLarge)) << size;
        EXPECT_EQ(refused->reason, "message too large");
        // The time limit tells a refusal on size from a connection that stalls and is given up
        // later, which would also end in a disconnect.
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2)) << size;
    }
    // The flooder and the four large senders make five, each counted once.
    EXPECT_EQ(Metric(server_->Get("/metrics"), "zephurra_rooms_abusers_disconnected_total"),
              1 + sizers);

    auto fine = Player("fine");
    fine->Send(msg::GetStats{});
    EXPECT_TRUE(fine->Expect<msg::Stats>());
}

TEST(RoomsServerProcess, AServerBehindRefusesNewPlayersAndKeepsThoseIn) {
    // Any datagram waits a microsecond for the loop, so any traffic makes this server full, and
    // a tick without traffic admits again.
    RoomServerProcess server({"--dev-auth", "--max-turn-lag-ms", "0.001"});
    ASSERT_TRUE(server.Started());
    // Admission steps are retried after a quiet moment in case traffic just made it full.
    const auto admitted = [](const std::function<bool()>& step) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (step()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return false;
    };
    std::unique_ptr<TestClient> a;
    std::unique_ptr<TestClient> b;
    const auto login = [&](std::unique_ptr<TestClient>& c, const std::string& id) {
        return admitted([&] {
            // A new client for every attempt, as a refused login ends the connection. Creating or
            // joining a room can be repeated on the same client, because a refusal there leaves it
            // connected.
            c = std::make_unique<TestClient>();
            return c->Login(server.Port(), id, "");
        });
    };
    ASSERT_TRUE(login(a, "in-a"));
    ASSERT_TRUE(admitted([&] {
        a->Send(Options("r", "L"));
        return a->Expect<msg::JoinedRoom>().has_value();
    }));
    ASSERT_TRUE(login(b, "in-b"));
    ASSERT_TRUE(admitted([&] {
        b->Send(Join("r"));
        return b->Expect<msg::JoinedRoom>().has_value();
    }));

    // The players in keep the loop busy (100 pings a second, well under the rate limit) until
    // the server says it is full.
    const auto busy = [&](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        auto nextPing = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < until) {
            if (std::chrono::steady_clock::now() >= nextPing) {
                a->Send(msg::Ping{});
                // Advances by a fixed step and not from the present moment, so a slow turn is made
                // up for and the rate stays at about one ping every 10 ms.
                nextPing += std::chrono::milliseconds(10);
            }
            a->Pump(1);
            b->Pump(0);
        }
    };
    bool full = false;
    // At most 40 rounds of 25 ms of traffic, each followed by a look at the status. The loop stops
    // at the first report of a full server, so the steps below start from that state.
    for (int i = 0; i < 40 && !full; ++i) {
        busy(25);
        full = nlohmann::json::parse(server.Get("/status"), nullptr, false).value("full", false);
    }
    ASSERT_TRUE(full);

    TestClient late;
    ASSERT_TRUE(late.ConnectTransport(server.Port()));
    msg::Connect connect;
    connect.protocolVersion = msg::kProtocolVersion;
    connect.appVersion = "1.01";
    connect.playerId = "late";
    late.Send(connect);
    // Traffic from a player already in keeps the server behind while the newcomer's connect is
    // being judged; a quiet tick would admit it.
    a->Send(msg::Ping{});
    auto refused = late.Expect<msg::Refused>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::ServerFull));
    EXPECT_EQ(refused->reason, "server full");
    EXPECT_TRUE(late.WaitDisconnected(3000));

    // In the room, play goes on; a player who leaves does not get back in while it is full.
    msg::RemoteCall call;
    call.method = "RPCstillHere";
    a->Send(call);
    b->Pump(50);
    EXPECT_TRUE(b->Expect<msg::RemoteCallEvent>());
    b->Send(msg::LeaveRoom{});
    ASSERT_TRUE(b->Expect<msg::LeftRoom>());
    // The same trick as before: the ping keeps the server full when b's join arrives. b left by
    // its own wish, so no slot was kept for it.
    a->Send(msg::Ping{});
    b->Send(Join("r"));
    auto failed = b->Expect<msg::OperationFailed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, Code(ErrorCode::ServerFull));
    EXPECT_EQ(failed->reason, "server full");
    // The late connect and b's join make two. There may be more, because the admission steps at
    // the start can have been refused before they succeeded.
    EXPECT_GE(Metric(server.Get("/metrics"), "zephurra_rooms_refused_full_total"), 2);
    EXPECT_EQ(server.Stop(), 0);
}

// What a shell command printed (stdout, and stderr when it says 2>&1) and its exit status.
std::pair<std::string, int> Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // -1 stands for a command that could not be started and, further down, for one that did
        // not exit by itself, such as one ended by a signal. Neither can be mistaken for an exit
        // status, which is not negative.
        return {out, -1};
    }
    char buffer[4096];
    // Reads until fread returns 0, and appends by length, so output larger than the buffer is
    // joined from several pieces.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(RoomsServerProcess, OperatorsSeeTheVersionHealthAndOneLogFormat) {
    const auto [version, versionStatus] = Shell(RoomServerProcess::Binary() + " --version");
    EXPECT_EQ(versionStatus, 0);
    EXPECT_TRUE(std::regex_search(version, std::regex(R"(^zephurra-rooms [0-9]+\.[0-9]+)")))
        << version;

    RoomServerProcess server({"--token-secret", kSecret, "--log-level", "debug"});
    ASSERT_TRUE(server.Started());
    const auto health = nlohmann::json::parse(server.Get("/healthz"), nullptr, false);
    ASSERT_TRUE(health.is_object());
    EXPECT_EQ(health["status"], "ok");
    // The prefix "zephurra-rooms " is 15 characters, so this takes what lies between it and the
    // end of the line. The length is the position of the line break less those 15.
    const std::string number =
        version.substr(std::string("zephurra-rooms ").size(), version.find('\n') - 15);
    EXPECT_EQ(health["version"], number);
    EXPECT_EQ(nlohmann::json::parse(server.Get("/status"), nullptr, false)["version"], number);
    // The number printed by --version must also be the one in the health answer, the status and
    // this label, so an operator reads the same version wherever they look.
    EXPECT_NE(server.Get("/metrics")
                  .find("zephurra_rooms_build_info{region=\"test\",version=\"" + number + "\"} 1"),
              std::string::npos);
    // Stopped before the log is read, so the lines written on shutdown are checked as well. The
    // debug level makes the check cover as many kinds of lines as possible.
    EXPECT_EQ(server.Stop(), 0);
    const std::regex line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (DEBUG|INFO|WARN|ERROR) \S)");
    for (const auto& entry : server.Lines()) {
        EXPECT_TRUE(std::regex_search(entry, line)) << entry;
    }

    // Errors go to stderr only; development auth beside a secret or on an open address warns.
    const auto [quiet, quietStatus] =
        Shell(RoomServerProcess::Binary() + " --port 0 --admin-port -1 2>/dev/null");
    // No token secret and no --dev-auth, so the server refuses to start. stderr is thrown away in
    // the command, and the empty output shows that the error was not written to stdout.
    EXPECT_EQ(quietStatus, 2);
    EXPECT_EQ(quiet, "");
    const auto [loud, loudStatus] =
        Shell("timeout --preserve-status -s TERM 1 " + RoomServerProcess::Binary() +
              " --dev-auth --token-secret x --bind 0.0.0.0 --port 0 --admin-port -1 2>&1");
    // With --preserve-status timeout passes on the status of the server and not its own 124, so 0
    // means that the server ended properly on the TERM sent after one second.
    EXPECT_EQ(loudStatus, 0) << loud;
    EXPECT_NE(loud.find("WARN --dev-auth beside a token secret"), std::string::npos) << loud;
    EXPECT_NE(loud.find("WARN --dev-auth on 0.0.0.0, not a loopback address"), std::string::npos)
        << loud;
    const auto [silent, silentStatus] =
        Shell("timeout --preserve-status -s TERM 1 " + RoomServerProcess::Binary() +
              " --dev-auth --port 0 --admin-port -1 --log-level warn 2>&1");
    EXPECT_EQ(silentStatus, 0);
    // Only the line that says where it listens, which is written at any level.
    EXPECT_EQ(std::count(silent.begin(), silent.end(), '\n'), 1) << silent;
    EXPECT_NE(silent.find("INFO listening on 127.0.0.1:"), std::string::npos) << silent;
}

TEST(RoomsServerProcess, SigtermTellsClientsThenExitsCleanly) {
    RoomServerProcess server({"--dev-auth"});
    ASSERT_TRUE(server.Started());
    TestClient client;
    ASSERT_TRUE(client.Login(server.Port(), "anyone", ""));  // dev auth: no token needed
    client.Send(Options("r", "L"));
    ASSERT_TRUE(client.Expect<msg::JoinedRoom>());
    // Stop runs on a second thread because the client has to go on handling its connection while
    // the server shuts down; the goodbye could not be received otherwise.
    std::thread stopper([&]() { server.Stop(); });
    auto refused = client.Expect<msg::Refused>(5000);
    // Joined before the ASSERT, since a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program.
    stopper.join();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, Code(ErrorCode::ServerShutdown));
    EXPECT_EQ(refused->reason, "server shutting down");
    EXPECT_TRUE(client.WaitDisconnected(3000));
    EXPECT_EQ(server.ExitStatus(), 0);
}

TEST(RoomsServerProcess, RefusesToStartWithoutAnyAuthentication) {
    RoomServerProcess server({});
    EXPECT_FALSE(server.Started());
    // Started() alone would also be false for a crash; the status 2 shows that the server turned
    // the command line down itself.
    EXPECT_EQ(server.ExitStatus(), 2);
}

TEST(RoomsServerProcess, RegionListIsServedToClientsAndOnTheAdminPort) {
    // There is a space after the comma, and the second name is expected as "us" without it, so
    // blanks around an entry do not become part of the name.
    RoomServerProcess server({"--dev-auth", "--regions", "eu=10.0.0.1:5055, us=10.0.0.2:6000"});
    ASSERT_TRUE(server.Started());
    TestClient client;
    ASSERT_TRUE(client.Login(server.Port(), "p", ""));
    client.Send(msg::GetRegions{});
    auto regions = client.Expect<msg::Regions>();
    ASSERT_TRUE(regions);
    EXPECT_EQ(regions->names, (std::vector<std::string>{"eu", "us"}));
    EXPECT_EQ(regions->addresses, (std::vector<std::string>{"10.0.0.1:5055", "10.0.0.2:6000"}));
    // The same list is read a second time over the admin port, so players and operators are given
    // the same regions in the same order.
    auto json = nlohmann::json::parse(server.Get("/regions"), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["regions"][1]["name"], "us");
    // The address has no port. The server gives up at start with status 2 instead of running with
    // a region that clients could not reach.
    RoomServerProcess bad({"--dev-auth", "--regions", "eu=nowhere"});
    EXPECT_FALSE(bad.Started());
    EXPECT_EQ(bad.ExitStatus(), 2);
}

}  // namespace
}  // namespace rooms::test
