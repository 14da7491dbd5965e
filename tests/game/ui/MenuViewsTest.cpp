/*
 * Plays the menu screens as a player would: it presses buttons by their path, types into dialogs,
 * lets frames pass and then reads what changed. A test brings up a view through the view manager,
 * finds its root object, and checks the current view, positions, texts, logged events or requests
 * for dialogs and loading. Much of what the views act on, such as stored settings, the friend
 * match phase and the search mode, is reached through static calls, so a test sets those values
 * before the press that reads them.
 */
#include "ViewsFixture.h"
#include "engine/ui/RectTransform.h"
#include "game/tank/Tank.h"
#include "game/ui/FriendModeView.h"
#include "game/ui/HomeView.h"
#include "game/ui/LobbyView.h"
#include "game/ui/MessageDialog.h"
#include "game/ui/ModeView.h"
#include "rooms/RoomServerProcess.h"

namespace zephurra::test {
namespace {

using engine::UiTest;
using Kind = ViewManager::Request::Kind;

class MenuViewsTest : public ViewsFixture {
  protected:
    void SetUp() override {
        Start();
        Step(2);  // the first relayout
    }
    // The chat event is static, so handlers added by this test's lobby would stay in it after the
    // lobby is gone.
    ~MenuViewsTest() override { Tank::onLobbyChat.Clear(); }

    engine::GameObject* Home() {
        views->changeView(VIEW::HomeView);
        Step();
        return Under("HomeView");
    }
    engine::Vector3 LocalPosition(engine::GameObject* root, const char* path) {
        return UiTest::Find(root, path)->transform()->localPosition();
    }
};

TEST_F(MenuViewsTest, HomePlayGoesToTheModeViewAndBackAndUnbuiltScreensKeepItHome) {
    engine::GameObject* home = Home();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(UiTest::GetText(home, "container/btn_login/Text"),
              LanguageHelper::GetText(TextType::HomeStart));

    // Without the tutorial done, play leads to the tutorial, which is not built yet.
    ASSERT_TRUE(UiTest::PressButton(home, "container/btn_login"));
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    EXPECT_TRUE(capture.Contains("TutorialView is not available yet"));
    ASSERT_TRUE(UiTest::PressButton(home, "container/btn_shop"));
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);

    LocalDataManager::tutorial(true);
    // Starts from a stale friend match, so the NO checked below proves that play resets it.
    GameManager::friendMatch = FriendMatchPhase::IN_ROOM;
    ASSERT_TRUE(UiTest::PressButton(home, "container/btn_login"));
    EXPECT_EQ(ViewManager::currentView, VIEW::ModeView);
    EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::NO);
    // Play has been pressed twice by now, but the press that asked for the tutorial is not
    // counted.
    EXPECT_EQ(Events("TapMainStart"), 1);
    engine::GameObject* mode = Under("ModeView");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(UiTest::GetText(mode, "container/btn_team/Text"),
              LanguageHelper::GetText(TextType::Mode1));
    EXPECT_FALSE(home->activeSelf());

    // The back key acts as the mode view's Back.
    EXPECT_TRUE(ModeView::hide());
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    EXPECT_EQ(Events("TapModeBack"), 1);
    // The first call already left the mode view, so the second has nothing to go back from and
    // reports false.
    EXPECT_FALSE(ModeView::hide());
}

TEST_F(MenuViewsTest, GuardedHomeButtonsDoNothingWithoutNetworkButTheDialog) {
    engine::GameObject* home = Home();
    LocalDataManager::tutorial(true);
    // The tutorial is done, so the network is the one thing that holds the button back, and the
    // same press works once it is restored.
    platform::Reachability::SetOverride(false);
    ASSERT_TRUE(UiTest::PressButton(home, "container/btn_friend"));
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    EXPECT_EQ(Count(Kind::MessageDialog), 1);
    // The guard comes before the click sound: a refused press is silent.
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 0);
    platform::Reachability::SetOverride(true);
    ASSERT_TRUE(UiTest::PressButton(home, "container/btn_friend"));
    EXPECT_EQ(ViewManager::currentView, VIEW::FriendModeView);
}

TEST_F(MenuViewsTest, TwoQuickTapsOnAModeConnectOnce) {
    rooms::test::RoomServerProcess server({"--dev-auth"});
    ASSERT_TRUE(server.Started());
    network->roomsAddress = "127.0.0.1:" + std::to_string(server.Port());
    network->SetRoomCredentials("player-a", "");
    views->changeView(VIEW::ModeView);
    engine::GameObject* mode = Under("ModeView");
    ASSERT_TRUE(UiTest::PressButton(mode, "container/btn_food"));
    ASSERT_TRUE(UiTest::PressButton(mode, "container/btn_food"));
    EXPECT_EQ(NetworkManager::searchGameMode, GameMode::FOOD_BRAWL);
    EXPECT_EQ(Count(Kind::ShowLoading), 1);  // one connection started
    // Both taps are logged, though only one connection was started. The last event carries mode 1
    // for FOOD_BRAWL.
    EXPECT_EQ(Events("TapMode"), 2);
    EXPECT_EQ(AnalyticsManager::events().back().ints.at("mode"), 1);
    // Hidden and shown again: a new connection may start.
    NetworkManager::Disconnect(false);
    views->changeView(VIEW::HomeView);
    views->changeView(VIEW::ModeView);
    ASSERT_TRUE(UiTest::PressButton(mode, "container/btn_team"));
    EXPECT_EQ(Count(Kind::ShowLoading), 2);
    EXPECT_EQ(NetworkManager::searchGameMode, GameMode::TEAM_MATCH);
    // The client leaves before the server object, declared at the top, is destroyed at the end of
    // the test.
    network->client().Disconnect();
}

TEST_F(MenuViewsTest, FriendRoomPasswordsAreThreeToTwelveCharacters) {
    views->changeView(VIEW::FriendModeView);
    engine::GameObject* friends = Under("FriendModeView");
    struct Case {
        const char* button;
        int answerButton;  // 0 yes, 1 no
        const char* password;
        FriendMatchPhase phase;
        GameMode mode;
        bool refused;
    };
    // Two and thirteen characters are refused, three and twelve accepted, which covers both ends
    // of the range. When a room is created, yes picks TEAM_MATCH and no picks FOOD_BRAWL. A
    // refused password leaves the phase at NO.
    const Case cases[] = {
        {"container/btn_new", 0, "ab", FriendMatchPhase::NO, GameMode::TEAM_MATCH, true},
        {"container/btn_new", 1, "abc", FriendMatchPhase::CREATE_ROOM, GameMode::FOOD_BRAWL, false},
        {"container/btn_new", 0, "abcdefghijkl", FriendMatchPhase::CREATE_ROOM,
         GameMode::TEAM_MATCH, false},
        {"container/btn_enter", 0, "abcdefghijklm", FriendMatchPhase::NO, GameMode::TEAM_MATCH,
         true},
        {"container/btn_enter", 0, "ねこねこ", FriendMatchPhase::ENTER_ROOM, GameMode::TEAM_MATCH,
         false},
    };
    for (const Case& c : cases) {
        // These values are static: without the reset, the FOOD_BRAWL and the room name of one case
        // would still be there in the next. The requests are cleared too, so the loading count
        // belongs to one case.
        GameManager::friendMatch = FriendMatchPhase::NO;
        GameManager::friendMatchRoomName.clear();
        NetworkManager::searchGameMode = GameMode::TEAM_MATCH;
        views->ClearRequests();
        ASSERT_TRUE(UiTest::PressButton(friends, c.button)) << c.password;
        engine::GameObject* dialog = views->go.get();
        ASSERT_TRUE(UiTest::EnterText(dialog, "container/InputField", c.password));
        ASSERT_TRUE(UiTest::PressButton(
            dialog, c.answerButton == 0 ? "container/btn_yes" : "container/btn_no"));
        EXPECT_EQ(GameManager::friendMatch, c.phase) << c.password;
        EXPECT_EQ(NetworkManager::searchGameMode, c.mode) << c.password;
        EXPECT_EQ(Count(Kind::ShowLoading), c.refused ? 0 : 1) << c.password;
        if (c.refused) {
            ASSERT_NE(MessageDialog::instance(), nullptr);
            EXPECT_EQ(views->requests().back().message,
                      LanguageHelper::GetText(TextType::PasswordLength));
            EXPECT_TRUE(MessageDialog::hide());
        } else {
            EXPECT_EQ(GameManager::friendMatchRoomName, c.password);
        }
        Step();
    }
    // Closing the dialog does nothing.
    GameManager::friendMatch = FriendMatchPhase::NO;
    ASSERT_TRUE(UiTest::PressButton(friends, "container/btn_new"));
    EXPECT_TRUE(InputDialog::hide());
    EXPECT_EQ(GameManager::friendMatch, FriendMatchPhase::NO);
}

TEST_F(MenuViewsTest, LobbyBackButtonAppearsAfterSixSecondsAndStartOnlyForTheMaster) {
    LobbyView* lobby = LobbyView::instance();
    ASSERT_NE(lobby, nullptr);
    EXPECT_FALSE(lobby->gameObject()->activeSelf());
    views->changeView(VIEW::LobbyView);
    engine::GameObject* root = lobby->gameObject();
    // Running 5.8 seconds and then 0.4 more puts the two checks on either side of the six-second
    // mark, at 5.8 and 6.2.
    Run(5.8f);
    EXPECT_FALSE(UiTest::IsShown(root, "container/btn_back"));
    EXPECT_FALSE(UiTest::IsShown(root, "container/btn_start"));  // not in a room
    Run(0.4f);
    EXPECT_TRUE(UiTest::IsShown(root, "container/btn_back"));
    EXPECT_FALSE(UiTest::IsShown(root, "container/btn_start"));
    EXPECT_EQ(UiTest::GetText(root, "container/statuText"), "Server:   Ping: 0");
}

// The offline room is joined at random with no size of its own: the lobby counts the match's
// six seats, not "1/0".
TEST_F(MenuViewsTest, LobbyCountsTheSixSeatsOfARoomWithoutALimit) {
    rooms::Client& client = network->client();
    // Offline mode is set first, so that connect joins a local room without a server. The join may
    // take some frames, at most 30 here, and the assertion after the loop tells a timeout from a
    // wrong text.
    client.SetOfflineMode(true);
    network->connect();
    for (int i = 0; i < 30 && !client.InRoom(); ++i)
        Step();
    ASSERT_TRUE(client.InRoom());
    // Zero means the room gives no limit, so the 6 in the text must come from the lobby itself.
    ASSERT_EQ(client.Room().maxPlayers, 0);
    views->changeView(VIEW::LobbyView);
    Step();
    LobbyView::existing()->UpdateMemberList();
    EXPECT_EQ(UiTest::GetText(Under("LobbyView"), "container/Image/RoomPlayersText"),
              "Waiting for players.\n<color=orange>1/6</color>");
}

TEST_F(MenuViewsTest, LobbyChatKeepsTenLinesAndDropsOneEveryTwentySeconds) {
    views->changeView(VIEW::LobbyView);
    engine::GameObject* root = Under("LobbyView");
    for (int i = 1; i <= 11; ++i)
        Tank::onLobbyChat.Invoke(i == 11 ? "" : "cat", "line " + std::to_string(i));
    LobbyView* lobby = LobbyView::existing();
    ASSERT_EQ(lobby->logList.size(), 10u);
    EXPECT_EQ(lobby->logList.front(), "<color=#A0FAFF>cat</color> : line 2");
    EXPECT_EQ(lobby->logList.back(), "<color=#A0FAFF>No name</color> : line 11");
    const std::string text = *UiTest::GetText(root, "container/logText");
    EXPECT_EQ(text.rfind("<color=#A0FAFF>No name</color> : line 11\n"),
              text.size() - std::string("<color=#A0FAFF>No name</color> : line 11\n").size());
    Run(19.9f);
    EXPECT_EQ(lobby->logList.size(), 10u);
    Run(0.2f);
    EXPECT_EQ(lobby->logList.size(), 9u);
    // The lines all came in without a frame between them, yet one goes per 20 seconds, not all at
    // once: nine are left after 20.1 seconds and eight after 40.2.
    Run(20.1f);
    EXPECT_EQ(lobby->logList.size(), 8u);
}

TEST_F(MenuViewsTest, LobbyFlaggedLineOfThePlayerStaysInItsOwnLog) {
    views->changeView(VIEW::LobbyView);
    // A player's tank in the lobby, as bare as the chat needs it.
    Tank* tank = engine::GameObject::Create("Tank")->AddComponent<Tank>();
    tank->NickName = "me";
    tank->SendEmotion("ざこ");
    LobbyView* lobby = LobbyView::existing();
    ASSERT_EQ(lobby->logList.size(), 1u);
    EXPECT_EQ(lobby->logList.front(), "<color=#A0FAFF>me</color> : ざこ");
}

TEST_F(MenuViewsTest, LayoutsFollowTheOrientationAndTheMargins) {
    engine::GameObject* home = Home();
    ViewManager::TopBottomMargin = 68.0f;
    ViewManager::LeftRightMargin = 10.0f;
    // The screen size is unchanged, so the event is raised by hand to apply the new margins.
    views->OnScreenRotation.Invoke();
    EXPECT_EQ(LocalPosition(home, "container/btn_ranking"),
              (engine::Vector3{143.0f, -307.0f, 0.0f}));
    engine::RectTransform* frame = engine::RectTransform::Of(*UiTest::Find(home, "container"));
    // offsetMin holds the left and bottom insets, offsetMax the right and top ones as negatives.
    // In portrait 68 goes to the top and bottom and 10 to the sides; in landscape they swap, which
    // gives the {68, 10} further down.
    EXPECT_EQ(frame->offsetMin(), (engine::Vector2{10.0f, 68.0f}));
    EXPECT_EQ(frame->offsetMax(), (engine::Vector2{-10.0f, -68.0f}));

    DataManager::TotalGO = 5;  // a buyer sees no banner: the buttons move down
    engine::Screen::SetSize(1334, 750);
    Step(2);
    EXPECT_FALSE(ViewManager::isPortrait);
    EXPECT_EQ(LocalPosition(home, "container/btn_ranking"),
              (engine::Vector3{444.0f, -216.0f, 0.0f}));
    EXPECT_EQ(LocalPosition(home, "container/id"), (engine::Vector3{0.0f, -326.0f, 0.0f}));
    EXPECT_EQ(frame->offsetMin(), (engine::Vector2{68.0f, 10.0f}));

    views->changeView(VIEW::ModeView);
    engine::GameObject* mode = Under("ModeView");
    EXPECT_EQ(LocalPosition(mode, "container/btn_back"), (engine::Vector3{0.0f, -137.0f, 0.0f}));
    // The mode view takes the 68 on its right side but leaves its top at 0, without the short-side
    // 10 that the home frame uses.
    EXPECT_EQ(engine::RectTransform::Of(*UiTest::Find(mode, "container"))->offsetMax(),
              (engine::Vector2{-68.0f, 0.0f}));
    engine::Screen::SetSize(750, 1334);
    Step(2);
    EXPECT_EQ(LocalPosition(mode, "container/btn_back"), (engine::Vector3{0.0f, -425.0f, 0.0f}));
}

TEST_F(MenuViewsTest, HomeBalloonShowsTodayAfterTheDailyReset) {
    // A stored day other than the current one makes the home screen reset the counters when it is
    // shown, so the 4 wins and the streak of 3 become 0.
    LocalDataManager::today("0000");
    LocalDataManager::todayWin(4);
    LocalDataManager::winningStreak(3);
    engine::GameObject* home = Home();
    EXPECT_EQ(LocalDataManager::todayWin(), 0);
    EXPECT_EQ(LocalDataManager::winningStreak(), 0);
    EXPECT_EQ(UiTest::GetText(home, "container/balloon/Text"),
              LanguageHelper::Format(TextType::ResultTodaysStats, 0, 0));

    // Same day: a win streak of 2 adds its line even with a lose streak stored.
    views->changeView(VIEW::ModeView);
    LocalDataManager::todayWin(2);
    LocalDataManager::winningStreak(2);
    LocalDataManager::losingStreak(3);
    views->changeView(VIEW::HomeView);
    Step();
    EXPECT_EQ(UiTest::GetText(home, "container/balloon/Text"),
              LanguageHelper::Format(TextType::ResultTodaysStats, 2, 0) + "\n" +
                  LanguageHelper::Format(TextType::ResultWinStreak, 2));
    Run(0.7f);
    EXPECT_FLOAT_EQ(UiTest::Find(home, "container/balloon")->transform()->localScale().x, 1.0f);
}

TEST_F(MenuViewsTest, AnOlderInstallationOnlyShowsTheUpdatePrompt) {
    HomeView::applicationVersion = "1.9";
    DataManager::SetTitleData(DataManager::StringMap{});
    DataManager::SetTitleData("andVer", "1.10");  // reads as 1.1: not newer
    EXPECT_FALSE(HomeView::CheckIfInvalidVersion());
    DataManager::SetTitleData("andVer", "2.0");
    DataManager::SetTitleData("andURL", "https://store.example/zephurra");
    engine::GameObject* home = Home();
    // Showing the home screen already prompts, before any press. The play button then prompts
    // again instead of opening the mode view, though the tutorial is done, hence the 2 further
    // down.
    EXPECT_EQ(Count(Kind::MessageDialog), 1);
    LocalDataManager::tutorial(true);
    ASSERT_TRUE(UiTest::PressButton(home, "container/btn_login"));
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    EXPECT_EQ(Count(Kind::MessageDialog), 2);
    std::string opened;
    // Closing the prompt, even by the back key, opens the store address through this function. It
    // holds a reference to a local string, so it is removed again before the test ends.
    HomeView::openUrl = [&](const std::string& url) { opened = url; };
    EXPECT_TRUE(MessageDialog::hide());
    HomeView::openUrl = nullptr;
    HomeView::applicationVersion = "1.0";
    EXPECT_EQ(opened, "https://store.example/zephurra");
}

}  // namespace
}  // namespace zephurra::test
