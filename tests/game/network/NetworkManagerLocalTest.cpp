// The connection's reactions that need no server: what the player sees when the connection
// ends, and the local room of the offline mode.
#include <gtest/gtest.h>

#include "NetworkFixture.h"

namespace zephurra::test {
namespace {

using Kind = ViewManager::Request::Kind;

class DisconnectReaction : public NetworkFixture {};
class OfflineRoom : public NetworkFixture {};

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
        SCOPED_TRACE(static_cast<int>(c.phase) * 10 + static_cast<int>(c.state));
        GameManager::friendMatch = c.phase;
        MatchState::Set(c.state);
        NetworkManager::DisconnectMessage = c.pendingMessage;
        ViewManager::currentView = VIEW::LobbyView;
        MatchPlayerData::AddPlayerData(1, "me", 1, 0, 0, 0, true, false, 100, 1, 1500, 350);
        views->ClearRequests();

        network->OnDisconnected();

        const auto& requests = views->requests();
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
    GameManager::friendMatch = FriendMatchPhase::NO;
    MatchState::Set(GameState::CONTINUE);
    network->OnDisconnected();
    EXPECT_EQ(views->requests().size(), 1u);
}

TEST_F(OfflineRoom, TheLocalRoomGetsTheMatchKeysAndTheDebugStage) {
    NetworkManager::searchGameMode = GameMode::FOOD_BRAWL;
    network->client().SetOfflineMode(true);
    network->connect();
    ASSERT_TRUE(RunUntil([&] { return InRoom(); }, {}, 1000));
    const rooms::ValueMap& props = network->client().Room().properties;
    EXPECT_EQ(props.at("C0"), rooms::Value(1));
    EXPECT_EQ(props.at("C1"), rooms::Value(0));
    EXPECT_EQ(props.at("s0"), rooms::Value(0));
    EXPECT_EQ(props.at("s1"), rooms::Value(0));
    EXPECT_EQ(props.at("sg"), rooms::Value(NetworkManager::DEBUG_STAGE_ID));
}

}  // namespace
}  // namespace zephurra::test
