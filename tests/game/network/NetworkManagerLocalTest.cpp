// The connection's reactions that need no server: what the player sees when the connection
// ends, how refusals steer the search, and the local room of the offline mode.
#include <gtest/gtest.h>

#include "NetworkFixture.h"

namespace zephurra::test {
namespace {

using Kind = ViewManager::Request::Kind;

// These empty classes only give each group of tests its own suite name, since TEST_F takes the
// suite from the class; the set-up is the shared fixture's.
class DisconnectReaction : public NetworkFixture {};
class RefusalReaction : public NetworkFixture {};
class OfflineRoom : public NetworkFixture {};
class SendRates : public NetworkFixture {};

// OnDisconnected is called directly, without a connection. The friend phase picks the reaction,
// either the home view or a dialog, and the CONTINUE state suppresses it. A pending
// DisconnectMessage is independent of both and comes last, so ENTER_ROOM with "bye" gives two
// dialogs in that order.
TEST_F(DisconnectReaction, ShowsTheScreenOfThePhaseUnlessTheResultIsUp) {
    struct Case {
        FriendMatchPhase phase;
        GameState state;
        std::string pendingMessage;
        std::vector<Kind> kinds;  // after hiding the loading overlay
        std::vector<std::string> dialogs;
    };
    const std::string create = "Unable to create room, please try using another password.";
    const std::string enter = "Unable to enter room due to being full or disbanded.";
    const std::vector<Case> cases = {
        {FriendMatchPhase::NO, GameState::PLAYING, "", {Kind::ChangeView}, {}},
        {FriendMatchPhase::IN_ROOM, GameState::WAIT, "", {Kind::ChangeView}, {}},
        {FriendMatchPhase::CREATE_ROOM, GameState::WAIT, "", {Kind::MessageDialog}, {create}},
        {FriendMatchPhase::ENTER_ROOM, GameState::WAIT, "", {Kind::MessageDialog}, {enter}},
        {FriendMatchPhase::IN_ROOM, GameState::CONTINUE, "", {}, {}},
        {FriendMatchPhase::NO, GameState::CONTINUE, "bye", {Kind::MessageDialog}, {"bye"}},
        {FriendMatchPhase::ENTER_ROOM,
         GameState::WAIT,
         "bye",
         {Kind::MessageDialog, Kind::MessageDialog},
         {enter, "bye"}},
    };
    for (const Case& c : cases) {
        // Phase times ten plus state, so that a failure names its row.
        SCOPED_TRACE(static_cast<int>(c.phase) * 10 + static_cast<int>(c.state));
        GameManager::friendMatch = c.phase;
        MatchState::Set(c.state);
        NetworkManager::DisconnectMessage = c.pendingMessage;
        ViewManager::currentView = VIEW::LobbyView;
        // Puts an entry in the player list, so that the emptiness check at the end of the round
        // shows that the disconnect cleared it.
        MatchPlayerData::AddPlayerData(1, "me", 1, 0, 0, 0, true, false, 100, 1, 1500, 350);
        views->ClearRequests();

        network->OnDisconnected();

        const auto& requests = views->requests();
        // One more than the row lists, because hiding the overlay comes first in every case. The
        // assertion also stops the test before the loop could index past the end.
        ASSERT_EQ(requests.size(), c.kinds.size() + 1);
        EXPECT_EQ(requests[0].kind, Kind::HideLoading);
        std::vector<std::string> dialogs;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(requests[i + 1].kind, c.kinds[i]);
            if (requests[i + 1].kind == Kind::ChangeView) {
                EXPECT_EQ(requests[i + 1].view, VIEW::HomeView);
            }
            if (requests[i + 1].kind == Kind::MessageDialog) {
                dialogs.push_back(requests[i + 1].message);
                EXPECT_EQ(requests[i + 1].yesText, "OK");
            }
        }
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_TRUE(NetworkManager::DisconnectMessage.empty());
        EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
        EXPECT_TRUE(MatchPlayerData::matchPlayersList.empty());
    }

    // The message goes with the first end only.
    views->ClearRequests();
    // Without a friend phase and in CONTINUE there is no reaction of its own, so a second message
    // dialog could only come from a text that was not cleared. Just the hidden overlay is left.
    GameManager::friendMatch = FriendMatchPhase::NO;
    MatchState::Set(GameState::CONTINUE);
    network->OnDisconnected();
    EXPECT_EQ(views->requests().size(), 1u);
}

// The client's own report of a refused random join, with no connection left behind it: a wider
// window or a new room are asked for and refused at once, so every case ends at home.
TEST_F(RefusalReaction, OnlyNoMatchingRoomWidensTheWindowOrOpensARoom) {
    struct Case {
        rooms::ErrorCode code;
        std::string reason;
        int rangeBefore;
        int rangeAfter;
        std::vector<std::string> searches;
        bool roomCreated;
        std::vector<std::string> dialogs;
    };
    // Only the first code touches the search. At range 50 the window doubles to 100, so a rating
    // of 1500 asks for 1400 to 1600; at 1000 there is no wider window and a room is created
    // instead. The other codes leave the range alone and put the reason in a dialog.
    const std::vector<Case> cases = {
        {rooms::ErrorCode::NoMatchingRoom,
         "no matching room",
         50,
         100,
         {"JoinRandomRoom C0 = 0 AND C1 = 0 AND C2 >= 1400 AND C2 < 1600"},
         false,
         {}},
        {rooms::ErrorCode::NoMatchingRoom, "no matching room", 1000, 1000, {}, true, {}},
        {rooms::ErrorCode::BadFilter,
         "bad filter: expected )",
         50,
         50,
         {},
         false,
         {"An error has occurred.\nbad filter: expected )"}},
        {rooms::ErrorCode::ServerFull,
         "server full",
         400,
         400,
         {},
         false,
         {"An error has occurred.\nserver full"}},
    };
    DataManager::glickoPlayer.Rating = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason + " at " + std::to_string(c.rangeBefore));
        NetworkManager::rankRange = c.rangeBefore;
        ViewManager::currentView = VIEW::ModeView;
        // The overlay goes up first so that there is something to take down, and the request list
        // is emptied afterwards so that only the refusal's own requests are counted.
        views->ShowLoading(true);
        views->ClearRequests();
        capture.Clear();

        // Raises the client's event by hand. No frame is stepped before the checks, so the whole
        // chain, from the refusal through the new request and its own refusal to the home view,
        // has to finish inside this call.
        network->client().onJoinRandomFailed(c.code, c.reason);

        EXPECT_EQ(NetworkManager::rankRange, c.rangeAfter);
        EXPECT_EQ(LinesStartingWith("JoinRandomRoom "), c.searches);
        // With no connection there is no room to look at, so the logged line stands as the proof
        // that one was asked for.
        EXPECT_EQ(!LinesStartingWith("CreateRoom stage=").empty(), c.roomCreated);
        EXPECT_FALSE(views->loadingShown());
        EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
        std::vector<std::string> dialogs;
        for (const auto& d : Dialogs())
            dialogs.push_back(d.message);
        EXPECT_EQ(dialogs, c.dialogs);
    }
}

// A create or join the client will not send ends the attempt as a refusal by the server does:
// the overlay goes, and the player sees the friend room's message or the home view.
TEST_F(RefusalReaction, ARequestTheClientWillNotSendEndsTheAttempt) {
    struct Case {
        FriendMatchPhase phase;
        std::vector<std::string> dialogs;
    };
    // IN_ROOM behaves like no friend match here: the player goes home without a dialog. Only the
    // two phases in which the player has just typed a password explain the failure.
    const std::vector<Case> cases = {
        {FriendMatchPhase::NO, {}},
        {FriendMatchPhase::IN_ROOM, {}},
        {FriendMatchPhase::CREATE_ROOM,
         {"Unable to create room, please try using another password."}},
        {FriendMatchPhase::ENTER_ROOM, {"Unable to enter room due to being full or disbanded."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        GameManager::friendMatch = c.phase;
        GameManager::friendMatchRoomName = "abc";
        ViewManager::currentView = VIEW::FriendModeView;
        views->ShowLoading(true);
        views->ClearRequests();

        network->JoinOrCreate();

        EXPECT_FALSE(views->loadingShown());
        std::vector<std::string> dialogs;
        for (const auto& d : Dialogs())
            dialogs.push_back(d.message);
        EXPECT_EQ(dialogs, c.dialogs);
        // A dialog leaves the player on the friend screen, where another password can be tried;
        // without a dialog the view has to change to home.
        EXPECT_EQ(ViewManager::currentView,
                  c.dialogs.empty() ? VIEW::HomeView : VIEW::FriendModeView);
        EXPECT_EQ(GameManager::friendMatch, c.phase);
    }
}

TEST_F(SendRates, ReachTheRoomClientAtStart) {
    // No connect is needed: one frame is enough for both rates to reach the client.
    engine.Step(1.0f / 30.0f);
    EXPECT_EQ(network->client().SendRate(), 16);
    EXPECT_EQ(network->client().SerializationRate(), 16);
}

TEST_F(OfflineRoom, TheLocalRoomGetsTheMatchKeysAndTheDebugStage) {
    NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
    network->client().SetOfflineMode(true);
    network->connect();
    // No server runs in this suite, so the room has to come from the client itself, within one
    // second.
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }, {}, 1000));
    const rooms::ValueMap& props = network->client().Room().properties;
    EXPECT_EQ(props.at("C0"), rooms::Value(1));
    EXPECT_EQ(props.at("C1"), rooms::Value(0));
    EXPECT_EQ(props.at("s0"), rooms::Value(0));
    EXPECT_EQ(props.at("s1"), rooms::Value(0));
    // Compared with the debug stage, not with the stage 1 that the fixture's minute 17 would give
    // (17 / 5 = 3, 3 % 3 + 1 = 1).
    EXPECT_EQ(props.at("sg"), rooms::Value(NetworkManager::DEBUG_STAGE_ID));
}

}  // namespace
}  // namespace zephurra::test
