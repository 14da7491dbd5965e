// The room rules without sockets: peers are numbers, what the rules send is recorded, and
// time moves only when the test says.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "services/rooms/rules/RoomRules.h"

namespace rooms::test {
namespace {

using msg::MessageType;

// Everything the rules send, close or log ends up in these public fields, keyed by peer, so a test
// reads the outcome after each call. Looking a peer up with operator[] creates an empty inbox when
// nothing was sent to it, which is why a test can check for silence without first asking whether
// the entry exists.
class RecordingHost : public RulesHost {
  public:
    void Send(PeerId to, const msg::Message& message) override { inbox[to].push_back(message); }
    // One copy goes to each receiver, so a group send and a row of single sends look the same to
    // the tests. They check who hears what and in which order, not which of the two calls the
    // rules chose.
    void SendToMany(std::span<const PeerId> to, const msg::Message& message) override {
        for (const PeerId peer : to) {
            inbox[peer].push_back(message);
        }
    }
    // The map keeps one code per peer, so count() is 0 or 1 and says whether a disconnect was
    // asked for, not how often. A second call for the same peer would replace the code.
    void Disconnect(PeerId peer, ErrorCode code) override { disconnected[peer] = code; }
    // The player name is ignored. A token passes unless a test has put it in refusedTokens, and
    // then the stored code and reason are handed back, so "t" is accepted everywhere and "stale"
    // is refused once it is registered.
    TokenCheck CheckToken(const std::string&, const std::string& token) override {
        auto it = refusedTokens.find(token);
        return it == refusedTokens.end() ? TokenCheck{} : it->second;
    }
    std::int64_t SteadyMs() override { return now; }
    // A constant that does not follow now: moving now forward changes the steady clock alone, and
    // the time-outs tested here are driven through that one.
    std::int64_t WallClockMs() override { return 1'700'000'000'000; }
    void LogInfo(const std::string& line) override { log.push_back(line); }

    std::map<PeerId, std::vector<msg::Message>> inbox;
    std::map<PeerId, ErrorCode> disconnected;
    std::map<std::string, TokenCheck> refusedTokens;
    std::vector<std::string> log;
    std::int64_t now = 10'000;
};

std::string NameOf(const msg::Message& message) {
    return std::visit(
        [](const auto& m) -> std::string {
            using T = std::decay_t<decltype(m)>;
            // monostate has no kName, so it needs its own branch. With if constexpr the other
            // branch is not instantiated for it, and the decay strips the const reference of m,
            // without which the is_same test would not match.
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "none";
            } else {
                return T::kName;
            }
        },
        message);
}

// A visible, open room in lobby "L", where Random below also searches. Just C0 and C2 are lobby
// keys, so another property, such as "sg", is stored in the room and sent to those who join but
// cannot be matched by a filter.
msg::CreateRoom Create(const std::string& name, ValueMap props = {}, std::int64_t maxPlayers = 6) {
    msg::CreateRoom m;
    m.name = name;
    m.maxPlayers = maxPlayers;
    m.visible = true;
    m.open = true;
    m.properties = std::move(props);
    m.lobbyKeys = {"C0", "C2"};
    m.lobby = "L";
    return m;
}

// With expectedMaxPlayers left at 0 the room size is no condition: such a search still finds rooms
// made for 6. A value of 4 leaves those rooms out.
msg::JoinRandom Random(const std::string& filter, std::int64_t expectedMaxPlayers = 0) {
    return msg::JoinRandom{"L", filter, expectedMaxPlayers};
}

class RoomRulesTest : public ::testing::Test {
  protected:
    static RulesConfig Config() {
        RulesConfig config;
        config.region = "eu";
        config.regions = {{"eu", "127.0.0.1:5055"}, {"us", "10.0.0.2:5055"}};
        // Small enough to fill by hand: the refused operations below create three objects first
        // and then expect the fourth to be turned down. A test that needs more than three objects
        // in a room has to raise this.
        config.maxObjectsPerRoom = 3;
        return config;
    }

    // Transport level only: the peer has a number but has not logged in. Use Login for a peer that
    // may do anything else, since the first message of a bare peer has to be a Connect.
    PeerId Connect() {
        const PeerId peer = nextPeer_++;
        rules_->OnConnected(peer);
        return peer;
    }

    // Connected and logged in, its inbox emptied.
    PeerId Login(const std::string& player, const std::string& app = "1.01") {
        const PeerId peer = Connect();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns one. A failed login is reported here and the test runs on.
        EXPECT_TRUE(rules_->OnMessage(peer, msg::Connect{msg::kProtocolVersion, app, player, "t"}));
        // The whole greeting is compared, so an additional message at login, or another order,
        // fails each test that logs a peer in.
        EXPECT_EQ(Names(peer), (std::vector<std::string>{"Connected", "Stats"})) << player;
        host_.inbox[peer].clear();
        return peer;
    }

    void Do(PeerId peer, const msg::Message& message) {
        // True means the rules dealt with the message, not that they granted it: a refused
        // operation is answered with OperationFailed and still passes here. A failed Result is
        // kept for messages a client should not send at all, and tests of those call OnMessage
        // directly.
        ASSERT_TRUE(rules_->OnMessage(peer, message)) << NameOf(message);
    }

    // Logged in and in the room (created by the first), every inbox emptied.
    std::vector<PeerId> Meet(const std::vector<std::string>& players, const msg::CreateRoom& room) {
        // Actor numbers follow the order of the names: peers[0] creates the room and is actor 1
        // and master, peers[1] is actor 2, and so on. The tests use such numbers directly, so the
        // order passed in matters.
        std::vector<PeerId> peers;
        for (const auto& player : players) {
            peers.push_back(Login(player));
            if (peers.size() == 1) {
                Do(peers[0], room);
            } else {
                Do(peers.back(), msg::JoinRoom{room.name});
            }
            EXPECT_TRUE(Last<msg::JoinedRoom>(peers.back())) << player;
        }
        // Earlier members have been told of each later arrival by now. Clearing at the end, and
        // not per player, removes those reports too.
        Clear();
        return peers;
    }

    std::vector<std::string> Names(PeerId peer) {
        std::vector<std::string> names;
        for (const auto& m : host_.inbox[peer]) {
            names.push_back(NameOf(m));
        }
        return names;
    }

    // Picks the messages of one type and keeps their order of arrival, which lets a test compare
    // sequences such as two ownership changes in a row.
    template <typename M>
    std::vector<M> All(PeerId peer) {
        std::vector<M> out;
        for (const auto& m : host_.inbox[peer]) {
            if (const M* typed = std::get_if<M>(&m)) {
                out.push_back(*typed);
            }
        }
        return out;
    }

    // Empty when the peer got no message of this type, so the same helper serves to check that
    // something did arrive and that it did not.
    template <typename M>
    std::optional<M> Last(PeerId peer) {
        auto all = All<M>(peer);
        return all.empty() ? std::nullopt : std::optional<M>(all.back());
    }

    void Clear() { host_.inbox.clear(); }

    // Fresh rules on a fresh host.
    void Reset() {
        // The old rules go before the host is wiped, so nothing they might do on the way out can
        // land in the cleared records. The clock and refusedTokens are left as they are.
        rules_.reset();
        host_.inbox.clear();
        host_.disconnected.clear();
        host_.log.clear();
        rules_ = std::make_unique<RoomRules>(Config(), host_);
        // Peer numbers start again at 1. That is possible because the new rules know none of the
        // old peers and the inboxes kept under those numbers are gone.
        nextPeer_ = 1;
    }

    // Must stay above rules_: members are built in the order they are declared and destroyed in
    // reverse, and rules_ is constructed with host_, so the host has to exist first and go last.
    RecordingHost host_;
    std::unique_ptr<RoomRules> rules_ = std::make_unique<RoomRules>(Config(), host_);
    PeerId nextPeer_ = 1;
};

TEST_F(RoomRulesTest, ConnectIsAnsweredOrRefusedWithItsReason) {
    // Registered before any peer connects, so that just the case that sends the token "stale" is
    // refused by the host. The other connects use "t", which passes.
    host_.refusedTokens["stale"] = {ErrorCode::TokenExpired, "token expired"};
    struct Case {
        const char* what;
        msg::Message first;
        bool full;
        std::vector<std::string> answers;
        ErrorCode code;  // of the refusal, Ok when admitted
        const char* reason;
    };
    const Case cases[] = {
        {"admitted",
         msg::Connect{msg::kProtocolVersion, "1.01", "p", "t"},
         false,
         {"Connected", "Stats"},
         ErrorCode::Ok,
         ""},
        {"old protocol",
         msg::Connect{99, "1.01", "p", "t"},
         false,
         {"Refused"},
         ErrorCode::VersionMismatch,
         "unsupported protocol version 99 (server speaks 1)"},
        {"token refused by the host",
         msg::Connect{msg::kProtocolVersion, "1.01", "p", "stale"},
         false,
         {"Refused"},
         ErrorCode::TokenExpired,
         "token expired"},
        {"server full",
         msg::Connect{msg::kProtocolVersion, "1.01", "p", "t"},
         true,
         {"Refused"},
         ErrorCode::ServerFull,
         "server full"},
        {"anything before the connect",
         msg::GetStats{},
         false,
         {"Refused"},
         ErrorCode::NotAuthenticated,
         "connect first"},
    };
    for (const Case& c : cases) {
        // The flag is set for each case, which also takes it back after the full one. Without that
        // the last case would run on a full server, and its "connect first" would no longer be
        // tested on its own.
        rules_->SetFull(c.full);
        const PeerId peer = Connect();
        ASSERT_TRUE(rules_->OnMessage(peer, c.first)) << c.what;
        EXPECT_EQ(Names(peer), c.answers) << c.what;
        if (c.code == ErrorCode::Ok) {
            const auto connected = Last<msg::Connected>(peer);
            ASSERT_TRUE(connected) << c.what;
            EXPECT_EQ(connected->region, "eu");
            EXPECT_EQ(connected->playerId, "p");
            EXPECT_EQ(host_.disconnected.count(peer), 0u) << c.what;
            continue;
        }
        const auto refused = Last<msg::Refused>(peer);
        ASSERT_TRUE(refused) << c.what;
        EXPECT_EQ(refused->code, static_cast<std::int64_t>(c.code)) << c.what;
        EXPECT_EQ(refused->reason, c.reason) << c.what;
        // Checked with count() and ASSERT before the lookup that follows, because operator[] on a
        // missing peer would insert a default code and compare against that.
        ASSERT_EQ(host_.disconnected.count(peer), 1u) << c.what;
        EXPECT_EQ(host_.disconnected[peer], c.code) << c.what;
        // A closed peer is deaf: what it sends next is neither answered nor counted as bad.
        host_.inbox[peer].clear();
        EXPECT_TRUE(rules_->OnMessage(peer, msg::GetStats{})) << c.what;
        EXPECT_TRUE(host_.inbox[peer].empty()) << c.what;
    }
    // All five cases ran on one set of rules, so the counts add up over them: one peer was
    // admitted, and of the four refusals two count as refused logins and one as refused for a full
    // server.
    const RulesCounts counts = rules_->Counts();
    EXPECT_EQ(counts.players, 1);
    EXPECT_EQ(counts.refusedLogins, 2);
    EXPECT_EQ(counts.refusedFull, 1);
    // Exactly one line: the token refusal names the player and the reason, while the other three
    // refusals leave nothing in the log.
    EXPECT_EQ(host_.log, std::vector<std::string>{"refused player p: token expired"});
}

TEST_F(RoomRulesTest, MessagesAPeerShouldNotSendAreFailuresForTheCallerToCount) {
    const PeerId peer = Login("p");
    struct Case {
        msg::Message message;
        const char* why;
    };
    // Three kinds of misuse: a message that is valid just once, a message that belongs to the
    // other direction, and a variant that holds nothing. Each comes back as a failed Result with a
    // short reason.
    const Case cases[] = {
        {msg::Connect{msg::kProtocolVersion, "1.01", "p", "t"}, "second connect"},
        {msg::Pong{1, 2}, "client sent Pong"},
        {msg::Message{}, "empty"},
    };
    for (const Case& c : cases) {
        Result<bool> handled = rules_->OnMessage(peer, c.message);
        ASSERT_FALSE(handled) << c.why;
        EXPECT_EQ(handled.Error(), c.why);
    }
    // The peer gets no answer and keeps its connection. When to cut such a sender off is left to
    // the caller of OnMessage, which has the failed Result to go by.
    EXPECT_TRUE(host_.inbox[peer].empty());
    EXPECT_EQ(host_.disconnected.count(peer), 0u);
}

TEST_F(RoomRulesTest, APeerThatNeverConnectsIsRefusedAfterTheTimeOut) {
    const PeerId silent = Connect();
    const PeerId prompt = Connect();
    // Both peers connected at 10'000. At 14'000 the prompt one logs in and the tick still
    // tolerates the silent one; at 15'001 the silent one has waited 5001 ms and is refused.
    // Config() sets no limit of its own, so the default has to lie between these two waits.
    host_.now += 4000;
    Do(prompt, msg::Connect{msg::kProtocolVersion, "1.01", "p", "t"});
    rules_->OnTick();
    EXPECT_EQ(host_.disconnected.count(silent), 0u);
    host_.now += 1001;
    // The time-out is found in OnTick, so moving the clock alone refuses nobody. The prompt peer
    // has been connected just as long and stays, because it logged in.
    rules_->OnTick();
    const auto refused = Last<msg::Refused>(silent);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, "no connect request in time");
    EXPECT_EQ(host_.disconnected.count(silent), 1u);
    EXPECT_EQ(host_.disconnected.count(prompt), 0u);
}

TEST_F(RoomRulesTest, RefusedOperationsAreAnsweredWithTheirCodeAndReason) {
    struct Case {
        const char* what;
        // Runs with a room "r" of two (actor 1 master "a", actor 2 "b"; b owns object 1, the
        // room owns object 2) and returns who sends what.
        std::function<std::pair<PeerId, msg::Message>(PeerId a, PeerId b, PeerId lone)> setUp;
        MessageType operation;
        ErrorCode code;
        const char* reason;
    };
    const Case cases[] = {
        {"create an existing room",
         [](PeerId, PeerId, PeerId lone) {
             return std::pair{lone, msg::Message{Create("r")}};
         },
         MessageType::CreateRoom, ErrorCode::RoomExists, "room already exists"},
        {"join a missing room",
         [](PeerId, PeerId, PeerId lone) {
             return std::pair{lone, msg::Message{msg::JoinRoom{"nowhere"}}};
         },
         MessageType::JoinRoom, ErrorCode::RoomNotFound, "room not found"},
        {"join while in a room",
         [](PeerId, PeerId b, PeerId) {
             // Joining the room one is already in is refused like joining any other: the sender
             // has to leave first.
             return std::pair{b, msg::Message{msg::JoinRoom{"r"}}};
         },
         MessageType::JoinRoom, ErrorCode::AlreadyInRoom, "already in a room"},
        {"leave without a room",
         [](PeerId, PeerId, PeerId lone) {
             return std::pair{lone, msg::Message{msg::LeaveRoom{}}};
         },
         MessageType::LeaveRoom, ErrorCode::NotInRoom, "not in a room"},
        {"random join with a broken filter",
         [](PeerId, PeerId, PeerId lone) {
             // The text is five characters long, at positions 0 to 4, so the reported 5 is its
             // very end, where the value is missing.
             return std::pair{lone, msg::Message{Random("C0 = ")}};
         },
         MessageType::JoinRandom, ErrorCode::BadFilter,
         "bad filter: expected an integer or a string at 5"},
        {"random join that matches nothing",
         [](PeerId, PeerId, PeerId lone) {
             // Room "r" is created without properties, so C0 is absent from it and the comparison
             // finds no room.
             return std::pair{lone, msg::Message{Random("C0 = 7")}};
         },
         MessageType::JoinRandom, ErrorCode::NoMatchingRoom, "no matching room"},
        {"room property write by a non-master",
         [](PeerId, PeerId b, PeerId) {
             return std::pair{b, msg::Message{msg::SetRoomProperties{{{"C0", Value(1)}}}}};
         },
         MessageType::SetRoomProperties, ErrorCode::NotMaster,
         "only the master client writes room properties"},
        {"another player's properties",
         [](PeerId a, PeerId, PeerId) {
             return std::pair{a, msg::Message{msg::SetPlayerProperties{2, {{"x", Value(1)}}}}};
         },
         MessageType::SetPlayerProperties, ErrorCode::NotAllowed,
         "a player writes only its own player properties"},
        {"options by a non-master",
         [](PeerId, PeerId b, PeerId) {
             return std::pair{b, msg::Message{msg::SetRoomOptions{6, true, false}}};
         },
         MessageType::SetRoomOptions, ErrorCode::NotMaster,
         "only the master client changes room options"},
        {"master hand-over by a non-master",
         [](PeerId, PeerId b, PeerId) {
             return std::pair{b, msg::Message{msg::SetMaster{2}}};
         },
         MessageType::SetMaster, ErrorCode::NotMaster,
         "only the master client hands the master role on"},
        {"master hand-over to nobody",
         [](PeerId a, PeerId, PeerId) {
             // Sent by the master, so the role check passes and it is the unknown actor 9 that
             // decides the answer. The case above sends an existing actor from a non-master to
             // reach the other reason.
             return std::pair{a, msg::Message{msg::SetMaster{9}}};
         },
         MessageType::SetMaster, ErrorCode::PlayerNotFound, "no such player in the room"},
        {"room object by a non-master",
         [](PeerId, PeerId b, PeerId) {
             return std::pair{b, msg::Message{msg::Instantiate{"Box", {}, {}, 0, {}, true}}};
         },
         MessageType::Instantiate, ErrorCode::NotMaster,
         "only the master client creates room objects"},
        {"an object over the room's limit",
         [](PeerId a, PeerId, PeerId) {
             // The set-up has already placed three objects, one of b's and two of the room's, so
             // this is the fourth against a limit of three. Room objects and players' objects
             // count together.
             return std::pair{a, msg::Message{msg::Instantiate{"T", {}, {}, 0, {}, false}}};
         },
         MessageType::Instantiate, ErrorCode::NotAllowed, "too many objects in the room"},
        {"destroy another's object",
         [](PeerId a, PeerId, PeerId) {
             // Being master gives no right over another player's object: actor 1 is master here
             // and is still turned down.
             return std::pair{a, msg::Message{msg::Destroy{1}}};
         },
         MessageType::Destroy, ErrorCode::NotAllowed, "only the owner destroys an object"},
        {"destroy a room object as a non-master",
         [](PeerId, PeerId b, PeerId) {
             return std::pair{b, msg::Message{msg::Destroy{2}}};
         },
         MessageType::Destroy, ErrorCode::NotMaster,
         "only the master client destroys room objects"},
        {"destroy a missing object",
         [](PeerId a, PeerId, PeerId) {
             return std::pair{a, msg::Message{msg::Destroy{42}}};
         },
         MessageType::Destroy, ErrorCode::ObjectNotFound, "no such object"},
        {"hand on another's object",
         [](PeerId a, PeerId, PeerId) {
             return std::pair{a, msg::Message{msg::TransferOwnership{1, 1}}};
         },
         MessageType::TransferOwnership, ErrorCode::NotAllowed,
         "only the owner hands an object on"},
        {"hand an object to nobody",
         [](PeerId, PeerId b, PeerId) {
             // The counterpart of the case above: b does own object 1, so ownership is accepted
             // and the missing actor 9 is what fails.
             return std::pair{b, msg::Message{msg::TransferOwnership{1, 9}}};
         },
         MessageType::TransferOwnership, ErrorCode::PlayerNotFound,
         "no such new owner in the room"},
        {"call on a missing object",
         [](PeerId a, PeerId, PeerId) {
             return std::pair{a, msg::Message{msg::RemoteCall{42, "RPCfire", {}}}};
         },
         MessageType::RemoteCall, ErrorCode::ObjectNotFound, "no such object"},
    };
    for (const Case& c : cases) {
        // Every case starts from new rules, so object and actor numbers are the same each time and
        // a case cannot depend on what an earlier one left behind.
        Reset();
        const auto peers = Meet({"a", "b"}, Create("r"));
        // The order gives the numbers the cases rely on: b's tank becomes object 1 and the two
        // boxes become 2 and 3. The second box is there just to fill the room up to its limit.
        Do(peers[1], msg::Instantiate{"Tank", {}, {}, 0, {}, false});
        Do(peers[0], msg::Instantiate{"Box", {}, {}, 0, {}, true});
        Do(peers[0], msg::Instantiate{"Box", {}, {}, 0, {}, true});
        const PeerId lone = Login("lone");
        Clear();
        const auto [sender, message] = c.setUp(peers[0], peers[1], lone);
        Do(sender, message);
        const auto failed = Last<msg::OperationFailed>(sender);
        ASSERT_TRUE(failed) << c.what;
        EXPECT_EQ(failed->operation, static_cast<std::int64_t>(c.operation)) << c.what;
        EXPECT_EQ(failed->code, static_cast<std::int64_t>(c.code)) << c.what;
        EXPECT_EQ(failed->reason, c.reason) << c.what;
        // The failure has to be the one message the sender receives, so an operation that was
        // partly carried out and also reported to its sender would show here.
        EXPECT_EQ(Names(sender).size(), 1u) << c.what;
        // The connection stays up and nobody else hears of it.
        EXPECT_TRUE(host_.disconnected.empty()) << c.what;
        for (const PeerId other : {peers[0], peers[1], lone}) {
            if (other != sender) {
                EXPECT_TRUE(host_.inbox[other].empty()) << c.what;
            }
        }
    }
}

TEST_F(RoomRulesTest, JoinsOfAFullOrClosedRoomAreRefusedButAReturningMemberIsLetIn) {
    msg::CreateRoom room = Create("r", {}, 2);
    room.playerTtlMs = 30'000;
    const auto peers = Meet({"a", "b"}, room);
    const PeerId c = Login("c");
    Do(c, msg::JoinRoom{"r"});
    EXPECT_EQ(Last<msg::OperationFailed>(c)->reason, "room full");

    rules_->OnDropped(peers[1]);  // b's slot is kept: the room is still full
    Do(c, msg::JoinRoom{"r"});
    EXPECT_EQ(Last<msg::OperationFailed>(c)->reason, "room full");
    // The fields are maximum players, visible and open, so this closes the room and leaves the
    // rest. The room is full as well at this point, and the next refusal shows that "closed" is
    // reported ahead of "full".
    Do(peers[0], msg::SetRoomOptions{2, true, false});
    Do(c, msg::JoinRoom{"r"});
    EXPECT_EQ(Last<msg::OperationFailed>(c)->reason, "room closed");

    // Logged in before SetFull, because a full server refuses new logins. What is tested is the
    // way back into the room, which stays open to b because it is found again by its player name.
    const PeerId back = Login("b");
    rules_->SetFull(true);
    Do(c, Create("mine"));
    EXPECT_EQ(Last<msg::OperationFailed>(c)->reason, "server full");
    // b comes back while the server is full and the room closed: its slot waited for it.
    Do(back, msg::JoinRoom{"r"});
    const auto joined = Last<msg::JoinedRoom>(back);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->actor, 2);
    EXPECT_EQ(joined->master, 1);
    // Only c's refused create counts. The earlier "room full" answers concern one room, not the
    // server, and b's return was not refused.
    EXPECT_EQ(rules_->Counts().refusedFull, 1);
}

TEST_F(RoomRulesTest, RandomJoinFillsTheFullestMatchingRoomThenTheOldest) {
    const PeerId a = Login("a");
    const PeerId b = Login("b");
    const PeerId c = Login("c");
    const PeerId d = Login("d");
    const PeerId other = Login("e", "2.00");
    Do(a, Create("old", {{"C0", Value(1)}, {"C2", Value(1500)}}));
    Do(b, Create("young", {{"C0", Value(1)}, {"C2", Value(1500)}}));
    // Same properties as "old" and "young", so visibility is the one thing that keeps it out of
    // the searches below.
    msg::CreateRoom hidden = Create("hidden", {{"C0", Value(1)}, {"C2", Value(1500)}});
    hidden.visible = false;
    Do(c, hidden);
    // Only lobby keys are seen: "sg" is not one.
    Do(d, Create("unlisted", {{"C0", Value(1)}, {"sg", Value(3)}}));

    struct Case {
        std::string filter;
        std::int64_t expected;
        const char* room;  // null: no matching room
    };
    const std::vector<Case> cases = {
        {"C0 = 1 AND C2 >= 1400 AND C2 < 1600", 0, "old"},  // equal fill: the oldest
        {"sg = 3", 0, nullptr},
        {"C0 = 1", 4, nullptr},  // none of that size
    };
    for (const Case& c : cases) {
        const PeerId peer = Login("x");
        Do(peer, Random(c.filter, c.expected));
        const auto joined = Last<msg::JoinedRoom>(peer);
        if (c.room == nullptr) {
            EXPECT_FALSE(joined) << c.filter;
            EXPECT_EQ(Last<msg::OperationFailed>(peer)->code,
                      static_cast<std::int64_t>(ErrorCode::NoMatchingRoom));
        } else {
            ASSERT_TRUE(joined) << c.filter;
            EXPECT_EQ(joined->name, c.room) << c.filter;
            // Leaving puts "old" back to one player, the same as "young". If the searcher stayed,
            // later searches would be decided by fill and not by age.
            Do(peer, msg::LeaveRoom{});
        }
    }
    // c gives up its hidden room first, since a player can be in one room at a time. Its move
    // makes "young" two players against one in "old".
    Do(c, msg::LeaveRoom{});
    // "young" now has more players than "old": it wins although younger.
    Do(c, msg::JoinRoom{"young"});
    const PeerId next = Login("y");
    Do(next, Random("C0 = 1"));
    EXPECT_EQ(Last<msg::JoinedRoom>(next)->name, "young");
    // Another application version never meets these rooms, not even by name.
    Do(other, Random(""));
    EXPECT_FALSE(Last<msg::JoinedRoom>(other));
    Do(other, msg::JoinRoom{"old"});
    EXPECT_EQ(Last<msg::OperationFailed>(other)->reason, "room not found");
}

// What happens to an object depends on who created it, not on who drives it. Player a drives all
// three: its own goes, b's returns to b and the box returns to the room, and the master role moves
// last.
TEST_F(RoomRulesTest, ALeaverIsReportedThenItsObjectsGoAndTheMasterMovesOn) {
    const auto peers = Meet({"a", "b", "c"}, Create("r"));
    Do(peers[0], msg::Instantiate{"Tank", {}, {}, 0, {}, false});  // 1: a's own
    Do(peers[1], msg::Instantiate{"Tank", {}, {}, 0, {}, false});  // 2: b's
    Do(peers[1], msg::TransferOwnership{2, 1});                    // a drives b's tank
    Do(peers[0], msg::Instantiate{"Box", {}, {}, 0, {}, true});    // 3: the room's
    Do(peers[0], msg::TransferOwnership{3, 1});                    // a drives the box
    Clear();

    Do(peers[0], msg::LeaveRoom{});
    // The leaver hears that it is out and gets fresh Stats, but none of the reports about what its
    // going did to the room.
    EXPECT_EQ(Names(peers[0]), (std::vector<std::string>{"LeftRoom", "Stats"}));
    EXPECT_EQ(Names(peers[2]),
              (std::vector<std::string>{"PlayerLeft", "ObjectDestroyed", "OwnershipChanged",
                                        "OwnershipChanged", "MasterChanged"}));
    // Compares the messages themselves, so the two who stay must receive the same reports in the
    // same order.
    EXPECT_EQ(host_.inbox[peers[1]], host_.inbox[peers[2]]);
    const auto owners = All<msg::OwnershipChanged>(peers[2]);
    EXPECT_EQ(owners[0].viewId, 2);
    EXPECT_EQ(owners[0].owner, 2);  // back to its creator
    EXPECT_EQ(owners[1].viewId, 3);
    EXPECT_EQ(owners[1].owner, 0);  // back to the room
    const auto master = Last<msg::MasterChanged>(peers[2]);
    EXPECT_EQ(master->previous, 1);
    EXPECT_EQ(master->master, 2);

    // A late joiner builds what is left, in creation order.
    const PeerId late = Login("late");
    Do(late, msg::JoinRoom{"r"});
    EXPECT_EQ(Names(late),
              (std::vector<std::string>{"JoinedRoom", "ObjectCreated", "ObjectCreated"}));
    EXPECT_EQ(Last<msg::JoinedRoom>(late)->actor, 4);  // actor numbers are never reused
}

TEST_F(RoomRulesTest, ADroppedPlayerKeepsItsSlotUntilItsTimeToLiveRunsOut) {
    msg::CreateRoom room = Create("r");
    room.playerTtlMs = 5000;
    room.emptyRoomTtlMs = 2000;
    const auto peers = Meet({"a", "b"}, room);
    Do(peers[0], msg::Instantiate{"Tank", {}, {}, 0, {}, false});
    // Actor 0 stands for the sender itself: the value comes back further down as a property of
    // actor 1.
    Do(peers[0], msg::SetPlayerProperties{0, {{"pn", Value(7)}}});
    Clear();

    rules_->OnDropped(peers[0]);
    // The master role passes to b at the moment of the drop, although a's slot and objects are
    // kept. A room is not left without a present master for the length of the time-to-live.
    EXPECT_EQ(Names(peers[1]), (std::vector<std::string>{"PlayerInactive", "MasterChanged"}));
    EXPECT_EQ(host_.log, std::vector<std::string>{"player a disconnected"});
    const PeerId back = Login("a");
    host_.now += 4000;
    Do(back, msg::JoinRoom{"r"});
    const auto joined = Last<msg::JoinedRoom>(back);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->actor, 1);
    // The slot, properties and tank are restored to a, but the master role is not: it stays with
    // b.
    EXPECT_EQ(joined->master, 2);
    EXPECT_EQ(joined->playerProperties.at(0).at("pn"), Value(7));
    EXPECT_EQ(All<msg::ObjectCreated>(back).size(), 1u);  // its tank waited too

    rules_->OnDropped(back);
    Clear();
    // The second drop happened at 14'000, so the slot is kept at 18'999 and gone at 19'000, when
    // exactly 5000 ms have passed. Coming back started the period anew: counted from the first
    // drop at 10'000 it would have ended before the first tick here.
    host_.now += 4999;
    rules_->OnTick();
    EXPECT_TRUE(host_.inbox[peers[1]].empty());
    host_.now += 1;
    rules_->OnTick();
    EXPECT_EQ(Names(peers[1]), (std::vector<std::string>{"PlayerLeft", "ObjectDestroyed"}));

    // The room outlives its last member by its own time-to-live.
    Do(peers[1], msg::LeaveRoom{});
    EXPECT_EQ(rules_->Counts().rooms, 1);
    host_.now += 1999;
    rules_->OnTick();
    EXPECT_EQ(rules_->Counts().rooms, 1);
    host_.now += 1;
    rules_->OnTick();
    EXPECT_EQ(rules_->Counts().rooms, 0);
}

TEST_F(RoomRulesTest, CallsReachEveryoneInOneOrderAndTransformsOnlyFromTheirDriver) {
    const auto peers = Meet({"a", "b", "c"}, Create("r"));
    Do(peers[1], msg::Instantiate{"Tank", {}, {}, 0, {}, false});
    Clear();
    Do(peers[1], msg::RemoteCall{1, "RPCfire", Value(1)});
    // View number 0 addresses no object: this call goes to the room and needs none to exist, while
    // an unknown number such as 42 is refused. The call after it comes from a on b's tank, so
    // calling on an object does not require owning it.
    Do(peers[2], msg::RemoteCall{0, "RPCemote", Value(2)});
    Do(peers[0], msg::RemoteCall{1, "RPCdamage", Value(3)});
    Do(peers[1], msg::Transform{1, {1, 2, 3}, {}});
    Do(peers[2], msg::Transform{1, {9, 9, 9}, {}});  // not c's: dropped and counted
    for (const PeerId peer : peers) {
        std::vector<std::string> calls;
        for (const auto& e : All<msg::RemoteCallEvent>(peer)) {
            calls.push_back(e.method + "@" + std::to_string(e.sender));
        }
        // Each player gets its own calls back as well, in the same place among the others, so all
        // three run them in one order. Transforms differ: the driver already knows where it is.
        EXPECT_EQ(calls, (std::vector<std::string>{"RPCfire@2", "RPCemote@3", "RPCdamage@1"}));
        const auto transforms = All<msg::TransformEvent>(peer);
        if (peer == peers[1]) {
            EXPECT_TRUE(transforms.empty());  // never back to its sender
        } else {
            ASSERT_EQ(transforms.size(), 1u);
            // x is 1 from b's transform and not 9 from c's, so the single event received is the
            // driver's.
            EXPECT_EQ(transforms[0].position.x, 1);
        }
    }
    EXPECT_EQ(rules_->Counts().staleTransforms, 1);

    // The last transform is what a late joiner is built with.
    const PeerId late = Login("late");
    Do(late, msg::JoinRoom{"r"});
    EXPECT_EQ(Last<msg::ObjectCreated>(late)->position.z, 3);
}

TEST_F(RoomRulesTest, PropertyWritesReachTheOthersInOneReportAndNilRemovesAKey) {
    const auto peers = Meet({"a", "b"}, Create("r", {{"C0", Value(0)}, {"sg", Value(2)}}));
    Do(peers[0], msg::SetRoomProperties{{{"C0", Value(1)}, {"sg", Value()}, {"s0", Value(5)}}});
    Do(peers[1], msg::SetPlayerProperties{2, {{"pn", Value(80)}}});
    EXPECT_EQ(Names(peers[0]), std::vector<std::string>{"PlayerPropertiesChanged"});
    EXPECT_EQ(Names(peers[1]), std::vector<std::string>{"RoomPropertiesChanged"});
    // The removed key counts too: the report carries C0, s0 and sg with a nil value, which is how
    // the others learn to drop sg. In the stored room just two keys are left, as the late joiner
    // shows.
    EXPECT_EQ(Last<msg::RoomPropertiesChanged>(peers[1])->properties.size(), 3u);

    const PeerId late = Login("c");
    Do(late, msg::JoinRoom{"r"});
    const auto joined = Last<msg::JoinedRoom>(late);
    EXPECT_EQ(joined->properties, (ValueMap{{"C0", Value(1)}, {"s0", Value(5)}}));
    EXPECT_EQ(joined->playerProperties.at(1), (ValueMap{{"pn", Value(80)}}));

    ValueMap tooMany;
    // More keys than a room may hold, all in one write. The refusal covers the write as a whole: b
    // hears of no part of it.
    for (int i = 0; i < 520; ++i) {
        tooMany["k" + std::to_string(i)] = Value(i);
    }
    Clear();
    Do(peers[0], msg::SetRoomProperties{tooMany});
    EXPECT_EQ(Last<msg::OperationFailed>(peers[0])->reason, "too many room properties");
    EXPECT_TRUE(host_.inbox[peers[1]].empty());
}

TEST_F(RoomRulesTest, TheMasterHandsTheRoleOnAndAClosedSessionLeavesItsRoom) {
    const auto peers = Meet({"a", "b", "c"}, Create("r"));
    Do(peers[0], msg::SetMaster{3});
    // The report goes to everyone, including the old and the new master, so all of them switch on
    // the same message.
    for (const PeerId peer : peers) {
        const auto changed = Last<msg::MasterChanged>(peer);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->previous, 1);
        EXPECT_EQ(changed->master, 3);
    }
    Clear();
    // The transport closes an abuser through the rules: it is told, then the others.
    rules_->Close(peers[2], ErrorCode::RateLimited, "rate limit exceeded");
    EXPECT_EQ(Names(peers[2]), std::vector<std::string>{"Refused"});
    EXPECT_EQ(host_.disconnected[peers[2]], ErrorCode::RateLimited);
    // Two reports for those who stay: c is gone, and the role it held goes to actor 1, the lowest
    // number left.
    EXPECT_EQ(Names(peers[0]), (std::vector<std::string>{"PlayerLeft", "MasterChanged"}));
    EXPECT_EQ(Last<msg::MasterChanged>(peers[0])->master, 1);
    EXPECT_TRUE(rules_->Closing(peers[2]));
    rules_->OnDropped(peers[2]);  // the transport's goodbye changes nothing more
    EXPECT_EQ(Names(peers[0]).size(), 2u);
    EXPECT_EQ(rules_->Counts().players, 2);
    EXPECT_EQ(rules_->Counts().playersInRooms, 2);

    Clear();
    rules_->CloseAll(ErrorCode::ServerShutdown, "server shutting down");
    for (const PeerId peer : {peers[0], peers[1]}) {
        EXPECT_EQ(Last<msg::Refused>(peer)->reason, "server shutting down");
    }
    // Rooms and players are at zero straight after the call, without an OnDropped for each peer
    // first.
    EXPECT_EQ(rules_->Counts().rooms, 0);
    EXPECT_EQ(rules_->Counts().players, 0);
}

TEST_F(RoomRulesTest, StatsAndRegionsComeFromTheRules) {
    const auto peers = Meet({"a"}, Create("r"));
    const PeerId lobby = Login("b");
    Do(lobby, msg::GetStats{});
    Do(lobby, msg::GetRegions{});
    Do(lobby, msg::Ping{123});
    const auto stats = Last<msg::Stats>(lobby);
    // One room and two players, one of them in the room and one outside. Login emptied the inbox,
    // so this is the answer to GetStats and not the Stats sent on entering.
    EXPECT_EQ(*stats, (msg::Stats{1, 2, 1, 1}));
    const auto regions = Last<msg::Regions>(lobby);
    EXPECT_EQ(regions->names, (std::vector<std::string>{"eu", "us"}));
    EXPECT_EQ(regions->addresses[1], "10.0.0.2:5055");
    // The client's own time comes back untouched next to the server's steady clock, so a client
    // can match the answer to its ping.
    EXPECT_EQ(*Last<msg::Pong>(lobby), (msg::Pong{123, host_.now}));
    EXPECT_EQ(peers.size(), 1u);
}

}  // namespace
}  // namespace rooms::test
