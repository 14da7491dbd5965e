// Matchmaking and the room connection against a real room server.
#include "game/match/NetworkManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "NetworkFixture.h"
#include "game/common/LanguageHelper.h"

namespace zephurra::test {
namespace {

using Kind = ViewManager::Request::Kind;

// The base starts a new room server for each test, so rooms left by one test cannot be found by
// the searches of another.
class NetworkManagerTest : public ServerFixture {};

// The players are keyed by actor number, so finding one by player id takes a walk through the map.
// The result points into the given room state and must not be kept beyond a change to it; it is
// null when the id is not there.
const rooms::RoomPlayer* PlayerWithId(const rooms::RoomState& room, const std::string& id) {
    for (const auto& [actor, player] : room.players) {
        if (player.playerId == id)
            return &player;
    }
    return nullptr;
}

// On an empty server each search is refused and the next one is wider: ranges 50, 100, 200, 400
// and 1000 around the cut rating 1523. That makes five searches, and the refusal at 1000 leads to
// the creation of a room.
TEST_F(NetworkManagerTest, NoRoomInAnyWindowWidensFiveTimesThenCreatesTheRoom) {
    NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
    DataManager::glickoPlayer.Rating = 1523.7;
    // Minute 24 falls in the fifth block of five minutes, which gives stage 2; the fixture's
    // minute 17 would give 1.
    network->localMinuteSource = [] { return 24; };

    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }));

    EXPECT_EQ(LinesStartingWith("JoinRandomRoom "),
              (std::vector<std::string>{
                  "JoinRandomRoom C0 = 1 AND C1 = 0 AND C2 >= 1473 AND C2 < 1573",
                  "JoinRandomRoom C0 = 1 AND C1 = 0 AND C2 >= 1423 AND C2 < 1623",
                  "JoinRandomRoom C0 = 1 AND C1 = 0 AND C2 >= 1323 AND C2 < 1723",
                  "JoinRandomRoom C0 = 1 AND C1 = 0 AND C2 >= 1123 AND C2 < 1923",
                  "JoinRandomRoom C0 = 1 AND C1 = 0 AND C2 >= 523 AND C2 < 2523",
              }));
    EXPECT_EQ(NetworkManager::rankRange, 1000);
    EXPECT_TRUE(capture.Contains("CreateRoom stage=2 C2=1523"));

    const rooms::RoomState& room = network->client().Room();
    EXPECT_FALSE(room.name.empty());
    EXPECT_EQ(room.lobby, "Lobby1.01");
    EXPECT_EQ(room.maxPlayers, 6);
    EXPECT_TRUE(room.visible);
    EXPECT_TRUE(room.open);
    // The whole map is compared, so an additional property would fail the test as well as a
    // missing one. Only the three C keys are published to the lobby, as those are the ones the
    // filter names.
    EXPECT_EQ(room.properties, (rooms::ValueMap{{"C0", rooms::Value(1)},
                                                {"C1", rooms::Value(0)},
                                                {"C2", rooms::Value(1523)},
                                                {"sg", rooms::Value(2)},
                                                {"s0", rooms::Value(0)},
                                                {"s1", rooms::Value(0)}}));
    EXPECT_EQ(room.lobbyKeys, (std::vector<std::string>{"C0", "C1", "C2"}));
    EXPECT_TRUE(network->client().IsMasterClient());
    EXPECT_EQ(network->sg, 2);
    EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::NO);

    // The room is found by the game's own filter from another player.
    auto other = Stranger("player-b");
    bool joined = false;
    other->onJoinedRoom.Add([&joined](const rooms::RoomState&) { joined = true; });
    // Rating 1500 with range 50 asks for 1450 to 1550, which holds the room's 1523.
    ASSERT_TRUE(
        other->JoinRandomRoom(NetworkManager::LobbyName(),
                              NetworkManager::MatchmakingFilter(GameMode::FOOD_BRAWL, 1500, 50)));
    ASSERT_TRUE(RunUntil([&] { return joined; }, {other.get()}));
    EXPECT_EQ(other->Room().name, room.name);
}

// Rank, level, rating and deviation travel as strings and only the ping as a number. The values
// are checked on both sides, in the game's own map and in what the host received.
TEST_F(NetworkManagerTest, PlayerPropertiesArePublishedAsTheirTexts) {
    DataManager::SetRank(1234);
    DataManager::lv = 7;
    DataManager::glickoPlayer.Rating = 1523.7;
    DataManager::glickoPlayer.RatingDeviation = 87.25;
    // A fixed ping keeps the published value predictable and stays below the 100 and 251 that
    // other tests use to set off the reactions to a slow connection.
    network->pingSource = [] { return 42; };

    auto host = Stranger("player-b");
    HostRoom(*host, "public", GameRoom(GameMode::TEAM_MATCH, 1500, true));

    network->connect();
    // Each client learns of the join through its own messages, so the wait covers both; checking
    // the host's copy as soon as the game is in the room could come too early.
    ASSERT_TRUE(
        RunUntil([&] { return InRoom() && host->Room().players.size() == 2; }, {host.get()}));
    EXPECT_EQ(network->client().Room().name, "public");
    // The first window holds the host's 1500.
    EXPECT_EQ(LinesStartingWith("JoinRandomRoom ").size(), 1u);

    const rooms::ValueMap expected{{"pn", rooms::Value(42)},
                                   {"rn", rooms::Value("1234")},
                                   {"lv", rooms::Value("7")},
                                   {"r", rooms::Value("1523.7")},
                                   {"d", rooms::Value("87.25")}};
    EXPECT_EQ(network->PlayerCustomProps, expected);
    const rooms::RoomPlayer* seen = PlayerWithId(host->Room(), "player-a");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->properties, expected);
}

// The friend room's name is "FRIEND" plus the password. Being invisible keeps it out of random
// joins, while a join by that exact name still works, so knowing the password is what lets a
// player in.
TEST_F(NetworkManagerTest, AFriendRoomIsHiddenFromStrangersAndOpenToItsPassword) {
    GameManager::friendMatch = FriendMatchPhase::CREATE_ROOM;
    GameManager::friendMatchRoomName = "abc";

    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }));
    EXPECT_EQ(network->client().Room().name, "FRIENDabc");
    EXPECT_FALSE(network->client().Room().visible);
    EXPECT_TRUE(network->client().Room().open);
    EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::IN_ROOM);
    EXPECT_TRUE(LinesStartingWith("JoinRandomRoom ").empty());

    auto stranger = Stranger("player-s");
    // Ok serves as "no answer yet"; the wait below ends when the refusal replaces it.
    rooms::ErrorCode randomFailed = rooms::ErrorCode::Ok;
    stranger->onJoinRandomFailed.Add(
        [&](rooms::ErrorCode c, const std::string&) { randomFailed = c; });
    // The mode matches and the rating window is wide enough for the room's value, so only its
    // invisibility can explain the refusal.
    ASSERT_TRUE(stranger->JoinRandomRoom(NetworkManager::LobbyName(),
                                         "C0 = 0 AND C1 = 0 AND C2 >= 0 AND C2 < 100000"));
    ASSERT_TRUE(RunUntil([&] { return randomFailed != rooms::ErrorCode::Ok; }, {stranger.get()}));
    EXPECT_EQ(randomFailed, rooms::ErrorCode::NoMatchingRoom);

    auto friendClient = Stranger("player-f");
    bool joined = false;
    friendClient->onJoinedRoom.Add([&joined](const rooms::RoomState&) { joined = true; });
    ASSERT_TRUE(friendClient->JoinRoom("FRIENDabc"));
    ASSERT_TRUE(RunUntil([&] { return joined && network->client().Room().players.size() == 2; },
                         {friendClient.get()}));
}

TEST_F(NetworkManagerTest, EnteringAFriendRoomByPasswordJoinsIt) {
    auto host = Stranger("player-h");
    // Hidden like a room the game makes itself, so the join has to go by name and not through a
    // search.
    HostRoom(*host, "FRIENDxyz", GameRoom(GameMode::TEAM_MATCH, 1500, false));
    GameManager::friendMatch = FriendMatchPhase::ENTER_ROOM;
    GameManager::friendMatchRoomName = "xyz";

    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }, {host.get()}));
    EXPECT_EQ(network->client().Room().name, "FRIENDxyz");
    EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::IN_ROOM);
    EXPECT_TRUE(Dialogs().empty());
}

// IN_ROOM at connect time means returning to a room that may have gone. The host stays in
// "FRIENDkept", so that name is joined and holds two players; nobody holds "FRIENDgone", so it is
// created and holds one. Neither path may change the phase or show a dialog.
TEST_F(NetworkManagerTest, BackToAFriendRoomJoinsItOrMakesItAgain) {
    auto host = Stranger("player-h");
    HostRoom(*host, "FRIENDkept", GameRoom(GameMode::TEAM_MATCH, 1500, false));
    // Declared as std::string because the loop adds it to a literal and compares it by content,
    // neither of which works on plain character pointers.
    for (const std::string password : {"kept", "gone"}) {
        SCOPED_TRACE(password);
        GameManager::friendMatch = FriendMatchPhase::IN_ROOM;
        GameManager::friendMatchRoomName = password;
        network->connect();
        ASSERT_TRUE(RunUntil([&] { return InRoom(); }, {host.get()}));
        EXPECT_EQ(network->client().Room().name, "FRIEND" + password);
        EXPECT_FALSE(network->client().Room().visible);
        EXPECT_EQ(network->client().Room().players.size(), password == "kept" ? 2u : 1u);
        EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::IN_ROOM);
        NetworkManager::Disconnect(false);
        // The next round must not call connect() while the old connection is still closing, so the
        // wait covers both the closed client and the hidden overlay.
        ASSERT_TRUE(
            RunUntil([&] { return !network->client().IsConnected() && !views->loadingShown(); },
                     {host.get()}));
    }
    EXPECT_TRUE(Dialogs().empty());
}

// Creating fails because the host already holds the name, and entering fails because nobody does.
// Both end disconnected, with one dialog, on the view the player came from.
TEST_F(NetworkManagerTest, FriendRoomFailuresEndInTheirDialogAndLeaveTheView) {
    struct Case {
        FriendMatchPhase phase;
        bool roomExists;
        const char* message;
    };
    const Case cases[] = {
        {FriendMatchPhase::CREATE_ROOM, true,
         "Unable to create room, please try using another password."},
        {FriendMatchPhase::ENTER_ROOM, false,
         "Unable to enter room due to being full or disbanded."},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        // A new password for each round keeps a room of the previous round from deciding the
        // outcome of this one.
        const std::string password = "pw" + std::to_string(++round);
        auto host = Stranger("host-" + password);
        if (c.roomExists)
            HostRoom(*host, "FRIEND" + password, GameRoom(GameMode::TEAM_MATCH, 1500, false));
        GameManager::friendMatch = c.phase;
        GameManager::friendMatchRoomName = password;
        views->changeView(VIEW::FriendModeView);
        views->ClearRequests();

        network->connect();
        ASSERT_TRUE(RunUntil([&] { return !Dialogs().empty(); }, {host.get()}));
        EXPECT_FALSE(network->client().IsConnected());
        EXPECT_FALSE(views->loadingShown());
        // The refusal is followed by the end of the connection, and the two together may show the
        // message only once.
        ASSERT_EQ(Dialogs().size(), 1u);
        EXPECT_EQ(Dialogs()[0].message, c.message);
        EXPECT_EQ(Dialogs()[0].yesText, "OK");
        EXPECT_TRUE(Dialogs()[0].yesOnly);
        EXPECT_EQ(ViewManager::currentView, VIEW::FriendModeView);
        EXPECT_EQ(GameManager::friendMatch, c.phase);  // a retry asks again, not re-joins
        EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
    }
}

// A ping of 251 ends the attempt before any search. The home view comes first, while the reason
// waits in DisconnectMessage until the connection has ended; a dialog shown earlier would break
// the order checked here.
TEST_F(NetworkManagerTest, TooSlowAConnectionGoesHomeThenSaysWhy) {
    network->pingSource = [] { return 251; };
    views->changeView(VIEW::ModeView);
    views->ClearRequests();

    network->connect();
    ASSERT_TRUE(RunUntil([&] { return !Dialogs().empty(); }));
    // The condition never holds, so this steps frames for the full 100 ms and its false result is
    // expected. A late extra request would then break the count of four.
    RunUntil([] { return false; }, {}, 100);  // nothing more follows

    const auto& requests = views->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, Kind::ShowLoading);
    EXPECT_EQ(requests[1].kind, Kind::ChangeView);
    EXPECT_EQ(requests[1].view, VIEW::HomeView);
    EXPECT_EQ(requests[2].kind, Kind::HideLoading);
    EXPECT_EQ(requests[3].kind, Kind::MessageDialog);
    EXPECT_EQ(requests[3].message, "Unable to start game due to slow connection.");
    EXPECT_EQ(requests[3].yesText, "OK");
    EXPECT_TRUE(NetworkManager::DisconnectMessage.empty());
    EXPECT_FALSE(network->client().IsConnected());
    EXPECT_TRUE(LinesStartingWith("JoinRandomRoom ").empty());
}

// The region is remembered in three places, the manager's field, the local data and the client's
// stored key. Each is filled beforehand so that finding it empty afterwards means something.
TEST_F(NetworkManagerTest, ASlowButUsablePingForgetsTheRegionAndStillMatches) {
    LocalDataManager::roomRegion("far-away");
    // Remembered from an earlier run; the client connects there directly.
    LocalDataManager::Store().SetString(rooms::Client::kBestRegionKey, "test " + address);
    network->regionStr = "test";
    // Enough to drop the remembered region but not to end the attempt, as 251 does.
    network->pingSource = [] { return 100; };

    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }));
    EXPECT_TRUE(network->regionStr.empty());
    EXPECT_EQ(LocalDataManager::roomRegion(), "");
    EXPECT_FALSE(LocalDataManager::Store().HasKey(rooms::Client::kBestRegionKey));
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(NetworkManagerTest, ContinuingAfterAMatchResetsAndSearchesAgainFromFifty) {
    NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }));
    // Finding no room has widened the range to its end. Without this starting point the later
    // check for 50 would prove nothing.
    ASSERT_EQ(NetworkManager::rankRange, 1000);
    const std::string ownRoom = network->client().Room().name;

    // What the match left behind.
    rooms::Client& client = network->client();
    // The client's copy starts with scores and a food slot that differ from the reset values.
    // Scores are numbers, while food slots are texts.
    ASSERT_TRUE(client.SetRoomProperties(
        {{"s0", rooms::Value(3)}, {"s1", rooms::Value(1)}, {"f4", rooms::Value("7")}}));
    game->localScore0 = 3;
    game->localScore1 = 1;
    game->stateChanging = true;
    game->waitEndFlag = true;
    game->checkFoodEnd = true;
    game->foodTimerDuration = 8;
    MatchState::Set(GameState::CONTINUE);
    MatchPlayerData::AddPlayerData(1, "me", 1, 0, 0, 0, true, false, 100, 1, 1500, 350);
    bool delayedCallRan = false;
    // A call still pending when the match is reset; the check after the next join expects it to
    // have been dropped.
    game->Invoke("ShowResult", 0.5f, [&] { delayedCallRan = true; });

    // Continue: reset, then leave for the next round.
    game->Reset();
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
    EXPECT_EQ(MatchState::Previous(), GameState::NONE);
    EXPECT_FALSE(game->stateChanging);
    EXPECT_FALSE(game->waitEndFlag);
    EXPECT_FALSE(game->checkFoodEnd);
    EXPECT_EQ(game->foodTimerDuration, GameManager::FOOD_TIME_LIMIT);
    EXPECT_EQ(game->localScore0, 0);
    EXPECT_TRUE(MatchPlayerData::matchPlayersList.empty());
    const rooms::ValueMap& props = client.Room().properties;
    // No frame is stepped between Reset and these checks, so the client's own copy of the
    // properties has to change at once, without waiting for the server.
    EXPECT_EQ(props.at("s0"), rooms::Value(0));
    EXPECT_EQ(props.at("s1"), rooms::Value(0));
    for (int slot = 0; slot < GameManager::MAX_FOOD; ++slot)
        EXPECT_EQ(props.at("f" + std::to_string(slot)), rooms::Value("0")) << slot;

    auto host = Stranger("player-b");
    // 1520 lies between 1450 and 1550, so the first search after leaving already finds this room
    // and the range stays at 50.
    HostRoom(*host, "next", GameRoom(GameMode::FOOD_BRAWL, 1520, true));
    // Drops the five searches of the first connection, so that only those made after leaving are
    // compared.
    capture.Clear();
    NetworkManager::LaeveRoom();
    ASSERT_TRUE(RunUntil([&] { return InRoom() && client.Room().name == "next"; }, {host.get()}));
    EXPECT_FALSE(delayedCallRan);
    EXPECT_EQ(NetworkManager::rankRange, 50);
    EXPECT_EQ(LinesStartingWith("JoinRandomRoom "),
              (std::vector<std::string>{
                  "JoinRandomRoom C0 = 1 AND C1 = 0 AND C2 >= 1450 AND C2 < 1550"}));
    // The player must not land again in the room just left.
    EXPECT_NE(client.Room().name, ownRoom);
}

// A request made from inside a room is refused by the client itself, and this must close the
// connection instead of leaving the player in a room the game no longer follows. The watcher
// shares the room to see the player go.
TEST_F(NetworkManagerTest, ARequestRefusedWhileInARoomEndsTheConnection) {
    struct Case {
        FriendMatchPhase phase;  // when the request is made
        std::vector<std::string> dialogs;
    };
    const std::vector<Case> cases = {
        {FriendMatchPhase::NO, {}},
        {FriendMatchPhase::ENTER_ROOM, {"Unable to enter room due to being full or disbanded."}},
    };
    auto watcher = Stranger("player-w");
    HostRoom(*watcher, "watched", GameRoom(GameMode::TEAM_MATCH, 1500, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        // Each round joins by a random search, so the phase of the previous row has to be put back
        // before connecting.
        GameManager::friendMatch = FriendMatchPhase::NO;
        network->connect();
        ASSERT_TRUE(RunUntil([&] { return InRoom() && watcher->Room().players.size() == 2; },
                             {watcher.get()}));
        // A second search from inside the room: the client sends none of it.
        GameManager::friendMatch = c.phase;
        GameManager::friendMatchRoomName = "watched";
        views->ShowLoading(true);
        views->ClearRequests();

        network->JoinOrCreate();
        // Unlike the case without a connection, there is one to close here, so the result is
        // awaited over frames and not checked straight after the call.
        ASSERT_TRUE(RunUntil([&] { return !views->loadingShown(); }, {watcher.get()}));
        EXPECT_FALSE(network->client().IsConnected());
        std::vector<std::string> dialogs;
        for (const auto& d : Dialogs())
            dialogs.push_back(d.message);
        EXPECT_EQ(dialogs, c.dialogs);
        if (c.dialogs.empty()) {
            EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
        }
        // The server lets the player go.
        EXPECT_TRUE(RunUntil([&] { return watcher->Room().players.size() == 1; }, {watcher.get()}));
    }
}

TEST_F(NetworkManagerTest, TheServersReasonForEndingTheConnectionIsShown) {
    // A server that checks tokens refuses the player's missing one at the connect.
    RoomServerProcess checking({"--token-secret", "another-secret"});
    ASSERT_TRUE(checking.Started());
    network->roomsAddress = "127.0.0.1:" + std::to_string(checking.Port());
    views->changeView(VIEW::ModeView);
    views->ClearRequests();
    network->connect();
    ASSERT_TRUE(RunUntil([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].message, "An error has occurred.\ninvalid token");
    EXPECT_EQ(Dialogs()[0].yesText, "OK");
    // The refusal comes before any matchmaking, so no search may have been logged.
    EXPECT_TRUE(LinesStartingWith("JoinRandomRoom ").empty());

    // A server that stops during a match says so.
    network->roomsAddress = address;
    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }));
    MatchState::Set(GameState::PLAYING);
    views->changeView(VIEW::GameView);
    views->ClearRequests();
    // Starts at a value other than the expected 0, so the check below cannot pass unless Stop()
    // has returned.
    int stopped = -2;
    // Stop() waits while a player is still connected, and the game only takes in the server's
    // message while frames are stepped. Calling it on this thread would stop the frames, so it
    // runs beside them.
    std::thread stopping([&] { stopped = server->Stop(); });
    const bool told = RunUntil([&] { return !Dialogs().empty(); });
    // Joined before the assertion, because a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the whole program. The join also makes it correct to read
    // the result written by the other thread.
    stopping.join();
    ASSERT_TRUE(told);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].message, "An error has occurred.\nserver shutting down");
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
}

TEST_F(NetworkManagerTest, AnUnreachableAddressEndsAtHomeWithoutWaiting) {
    network->roomsAddress = "not an address";
    views->changeView(VIEW::ModeView);
    // No frame is stepped after this call, so the failure has to be handled inside connect()
    // itself: the overlay is down and the home view is set by the time it returns.
    network->connect();
    EXPECT_FALSE(views->loadingShown());
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
}

}  // namespace
}  // namespace zephurra::test
