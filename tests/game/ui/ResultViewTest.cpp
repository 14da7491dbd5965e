// The result screen on the manual clock: what it shows for a result, the rows and the MVP
// badge, the day's record, the layout per orientation, emoticons, the buttons (pressed by path)
// and the settlement's follow-ups of the experience answer (level-up reward, rank dialog,
// review prompt). The backend is a dead port here, so every request fails fast; the writes the
// settlement makes on a real backend are tested in tests/game/progression.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTest.h"
#include "game/backend/BackendManager.h"
#include "game/common/AnalyticsManager.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/ReviewManager.h"
#include "game/progression/DataManager.h"
#include "game/progression/LevelUpDialog.h"
#include "game/progression/MatchSettlement.h"
#include "game/storage/LocalDataManager.h"
#include "game/tank/Tank.h"
#include "game/ui/RankDialog.h"
#include "game/ui/ResultView.h"
#include "game/ui/ViewManager.h"
#include "game/ui/ViewTemplates.h"
#include "platform/MemorySaveStore.h"

namespace zephurra {
namespace {

using engine::UiTest;
using engine::Vector2;

// Run turns seconds into frames with a factor of 30, so this step length and that factor must stay
// in agreement.
constexpr float kFrame = 1.0f / 30.0f;

// A loopback port nothing listens on.
int DeadPort() {
    // The zeroed address leaves sin_port at 0, which makes bind pick a free port; getsockname then
    // reads back which one it was.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Closing the socket is what makes the port dead: with no listener left on it, a connection to
    // loopback is refused at once instead of being accepted. The port number comes back in host
    // order, ready to be put into a URL.
    close(fd);
    return ntohs(address.sin_port);
}

// The managers keep their state in statics that outlive a test, so the constructor puts each back
// to a known start before any object is created. The engine member is built before the constructor
// body runs, so the GameObjects made there already have an engine to live in.
class ResultViewTest : public testing::Test {
  protected:
    ResultViewTest() {
        // A new in-memory store comes first, because the language, the day, the streaks, the day's
        // counts and the review flag set below and in the tests are all written through
        // LocalDataManager.
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        // The stored day and the fixed clock below name the same date, 15 June. Tests that preset
        // the day's wins or losses count on it, as they expect those numbers to be carried on.
        LocalDataManager::today("0615");
        SoundManager::ResetForTests();
        AnalyticsManager::ResetForTests();
        AnalyticsManager::available = true;
        DataManager::ResetForTests();
        MatchPlayerData::ClearAll();
        MatchSettlement::nowSource = [] { return CivilTime{2024, 6, 15, 12, 0, 0}.ToLocal(); };
        GameManager::SetGameModeForTests(GameMode::TEAM_MATCH);
        GameManager::SetGameStateForTests(GameState::CONTINUE);
        GameManager::friendMatch = FriendMatchPhase::NO;
        // Must agree with the id that Add marks with id == 1; the tests give that id to the local
        // player, "me".
        GameManager::playerID = 1;
        ViewManager::currentView = VIEW::None;
        ViewManager::isPortrait = true;
        engine::Screen::SetSize(750, 1334);
        BackendManager::ResetForTests();
        backend::ClientSettings settings;
        settings.baseUrl = "http://127.0.0.1:" + std::to_string(DeadPort());
        // Short timeouts keep a request that is not refused outright well within the real time
        // StepUntil is ready to wait.
        settings.connectTimeout = std::chrono::milliseconds(500);
        settings.requestTimeout = std::chrono::milliseconds(500);
        BackendManager::Configure(settings);

        views = engine::GameObject::Create("ViewManager")->AddComponent<ViewManager>();
        match = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        engine::GameObject::Create("AdManager")->AddComponent<AdManager>();
        engine::GameObject::Create("ReviewManager")->AddComponent<ReviewManager>();
        RegisterViewTemplates();
        RegisterResultViewTemplates();
    }
    // The body runs before the log and engine members are destroyed, so the statics are put back
    // while the game objects still exist. The clock hook and the analytics switch would otherwise
    // carry over into the next test.
    ~ResultViewTest() override {
        AnalyticsManager::available = false;
        BackendManager::ResetForTests();
        MatchSettlement::nowSource = nullptr;
        MatchPlayerData::ClearAll();
    }

    static void Add(int id, const std::string& name, int team, bool bot = false) {
        MatchPlayerData::AddPlayerData(id, name, 0, 0, team, 0, id == 1, bot, 0, 1, 1500, 350);
    }
    // Call it after Add for the same id, because the record found is used directly, and before
    // Show, so that the rows are built from these counters.
    static void Stats(int id, int kill, int death, int assist, int food = 0) {
        auto record = MatchPlayerData::FindById(id);
        record->kill = kill;
        record->death = death;
        record->assist = assist;
        record->food = food;
    }

    // Opens the result screen as the match flow does and shows the result.
    ResultView* Show(int s0, int s1, int team) {
        // changeView does nothing when the result screen is already current, so a second Show in
        // one test reaches the same view and only ShowResult runs again. After a trip to HomeView
        // it opens the screen anew.
        views->changeView(VIEW::ResultView);
        ResultView* view = ResultView::instance();
        view->ShowResult(s0, s1, team);
        return view;
    }
    engine::GameObject* Root() const { return ResultView::instance()->gameObject(); }
    // Null when the team has no row for the id. The id goes into the name with its sign, so the
    // bot -997 of team 0 is found at container/team0/player-997.
    engine::Transform* Row(int team, int id) const {
        return Root()->transform()->Find("container/team" + std::to_string(team) + "/player" +
                                         std::to_string(id));
    }
    // A missing row and a row without a badge both give false; tests that care about the row
    // itself check Row for null.
    bool HasBadge(int team, int id) const {
        engine::Transform* row = Row(team, id);
        return row != nullptr && row->Find("mvp") != nullptr;
    }
    bool ButtonsShown() const {
        // True needs both buttons, so a false result means that at least one of them is hidden.
        return UiTest::IsShown(Root(), "container/btn_continue") &&
               UiTest::IsShown(Root(), "container/btn_exit");
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just under a whole
        // number does not lose one: 1.4 seconds gives 42 frames and 0.3 gives 9.
        for (int frames = static_cast<int>(seconds * 30.0f + 0.5f); frames > 0; --frames)
            engine.Step(kFrame);
    }
    // Steps (with real time passing for the backend client) until done() holds, at most ~5 s.
    bool StepUntil(const std::function<bool()>& done) {
        // The two clocks run apart: 1500 steps move the game by 50 seconds, while the sleeps alone
        // add up to 3 seconds of real time. The condition is tested before each step, so one that
        // already holds costs no frame.
        for (int i = 0; i < 1500 && !done(); ++i) {
            engine.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so a condition that comes true in the very last step still counts.
        return done();
    }
    static AnalyticsManager::Event LastEvent() {
        const auto& events = AnalyticsManager::events();
        // An empty log gives a default event, so a test comparing its name fails with a readable
        // message instead of reading the back of an empty list.
        return events.empty() ? AnalyticsManager::Event{} : events.back();
    }
    // Counts the dialogs asked for, not those still open: a request stays in the list after its
    // callback has been answered.
    int Dialogs() const {
        int count = 0;
        for (const auto& request : views->requests())
            count += request.kind == ViewManager::Request::Kind::MessageDialog ? 1 : 0;
        return count;
    }

    // Declared before the engine, so it is built first and destroyed last and captures what the
    // engine logs while starting and shutting down.
    engine::LogCapture log;
    engine::Engine engine;
    ViewManager* views = nullptr;
    GameManager* match = nullptr;
};

TEST_F(ResultViewTest, ADrawShowsBothScoresNoBadgeAndResetsTheStreaks) {
    // Non-zero starting values make the outcome visible: the streak of 3 must drop to 0, while the
    // day's 2 wins must stay, since a draw adds neither a win nor a loss.
    LocalDataManager::winningStreak(3);
    LocalDataManager::todayWin(2);
    Add(1, "me", 0);
    Add(2, "them", 1);
    Stats(1, 3, 0, 2);
    Stats(2, 3, 3, 0);
    ResultView* view = Show(3, 3, 0);

    EXPECT_TRUE(UiTest::IsShown(Root(), "container/catFace/drawText"));
    EXPECT_FALSE(UiTest::IsShown(Root(), "container/catFace/winText"));
    EXPECT_FALSE(UiTest::IsShown(Root(), "container/catFace/loseText"));
    EXPECT_EQ(UiTest::GetText(Root(), "container/catFace/s0"), "3");
    EXPECT_EQ(UiTest::GetText(Root(), "container/catFace/s1"), "3");
    // Player 1 has a positive score, 3 kills and 2 assists, so it is the draw that withholds the
    // badge and not the counters.
    EXPECT_FALSE(HasBadge(0, 1));
    EXPECT_FALSE(HasBadge(1, 2));
    EXPECT_EQ(view->isWin, "0");
    EXPECT_EQ(LocalDataManager::winningStreak(), 0);
    EXPECT_EQ(UiTest::GetText(Root(), "container/today"), "Today's stats: 2 wins 0 loses.");
    EXPECT_EQ(SoundManager::PlayCount(SoundType::result), 1);
}

TEST_F(ResultViewTest, ATeamOneWinPutsTheirScoreOnTheLeftAndListsTheirRowsFirst) {
    Add(1, "me", 1);
    Add(2, "", 0);
    Add(-996, "Bot", 1, true);
    // The last argument is the team the result is read from: 2 to 5 is a win when seen from team
    // 1.
    ResultView* view = Show(2, 5, 1);

    EXPECT_TRUE(UiTest::IsShown(Root(), "container/catFace/winText"));
    EXPECT_EQ(view->isWin, "1");
    // The two score texts trade sides by position, each keeping its own team's number: s1text
    // moves to the left at -60 and s0text to the right at 60.
    EXPECT_FLOAT_EQ(view->s0text->transform()->localPosition().x, 60.0f);
    EXPECT_FLOAT_EQ(view->s1text->transform()->localPosition().x, -60.0f);
    // Portrait with t = 1: team 1 at the top.
    auto at = [&](int team) {
        return engine::RectTransform::Of(*view->teamContainerList[team]->gameObject())
            ->anchoredPosition();
    };
    EXPECT_EQ(at(1), (Vector2{-260.0f, 80.0f}));
    EXPECT_EQ(at(0), (Vector2{-260.0f, -190.0f}));

    // Landscape with t = 1: team 1 on the left.
    ViewManager::isPortrait = false;
    view->OnScreenRotation();
    EXPECT_EQ(at(1), (Vector2{-560.0f, 35.0f}));
    EXPECT_EQ(at(0), (Vector2{40.0f, 35.0f}));

    // An empty nickname reads "No name".
    EXPECT_EQ(UiTest::GetText(Root(), "container/team0/player2/name"), "No name");
}

TEST_F(ResultViewTest, RowsFollowTheRosterEightyUnitsApartWithTheirCounters) {
    // The mode is set before Show, because both the header and the meaning of the third column
    // depend on it.
    GameManager::SetGameModeForTests(GameMode::FOOD_BRAWL);
    Add(1, "me", 0);
    Add(2, "mate", 0);
    Add(-997, "Bot", 0, true);
    MatchPlayerData::FindById(2)->lv = 12;
    MatchPlayerData::FindById(2)->rank = 350;
    // Assists (9) and food (6) differ on purpose, so the third column shows which of the two it
    // was filled from.
    Stats(2, 4, 1, 9, 6);
    Show(0, 1, 0);

    for (int i = 0; i < 3; ++i) {
        // The ids in the order they were added, which is the order of the rows: y is 0 for player
        // 1, -80 for player 2 and -160 for the bot.
        const int id = std::array{1, 2, -997}[i];
        engine::Transform* row = Row(0, id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_FLOAT_EQ(row->localPosition().y, -80.0f * static_cast<float>(i));
    }
    EXPECT_EQ(UiTest::GetText(Root(), "container/team0/player2/lv"), "Lv12");
    EXPECT_EQ(UiTest::GetText(Root(), "container/team0/player2/rank"), "B-");
    EXPECT_EQ(UiTest::GetText(Root(), "container/team0/player2/kill"), "4");
    EXPECT_EQ(UiTest::GetText(Root(), "container/team0/player2/death"), "1");
    // A food brawl shows the cans carried, and says so in the header.
    EXPECT_EQ(UiTest::GetText(Root(), "container/team0/player2/assist"), "6");
    EXPECT_EQ(UiTest::GetText(Root(), "container/txt"),
              LanguageHelper::GetText(TextType::ResultKDC));
    // Its words stand over the figures they name (English in these tests).
    for (const auto& [word, figure] :
         {std::pair{"kill", "Kills"}, std::pair{"death", "Deaths"}, std::pair{"assist", "Cans"}}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(UiTest::GetText(Root(), std::string("container/txt/") + word), figure);
        const engine::Rect header =
            engine::RectTransform::Of(
                *Root()->transform()->Find(std::string("container/txt/") + word))
                ->worldRect();
        const engine::Rect column =
            engine::RectTransform::Of(
                *Root()->transform()->Find(std::string("container/team0/player2/") + word))
                ->worldRect();
        // Horizontal centres are compared in world space because the header and the row have
        // different parents. The next check wants the word above its figure and lets the two
        // rectangles overlap by less than one unit.
        EXPECT_NEAR(header.center().x, column.center().x, 0.5f);
        EXPECT_GT(header.yMin(), column.yMax() - 1.0f);
    }

    // Hiding the screen takes the rows away.
    views->changeView(VIEW::HomeView);
    // A frame is run before counting, so rows that are only removed at the end of a frame are
    // counted as gone.
    engine.Step(kFrame);
    EXPECT_EQ(Root()->transform()->Find("container/team0")->childCount(), 0);
}

TEST_F(ResultViewTest, TheMvpBadgeGoesToTheBestPositiveScoreOfTheWinningTeamEarliestFirst) {
    Add(1, "me", 0);
    Add(2, "mate", 0);
    Add(3, "third", 0);
    Add(4, "loser", 1);
    // The scores noted here fit kills plus half the assists minus a quarter of the deaths: player
    // 2 gets 1 + 2 * 0.5 = 2 and ties with player 1, who wins the tie by being earlier in the
    // roster.
    Stats(1, 2, 0, 0);  // 2
    Stats(2, 1, 0, 2);  // 2, later
    Stats(3, 0, 0, 0);  // 0
    Stats(4, 9, 0, 0);  // best, but lost
    Show(3, 1, 0);
    EXPECT_TRUE(HasBadge(0, 1));
    EXPECT_FALSE(HasBadge(0, 2));
    EXPECT_FALSE(HasBadge(0, 3));
    EXPECT_FALSE(HasBadge(1, 4));
    const engine::Vector3 badge = Row(0, 1)->Find("mvp")->localPosition();
    EXPECT_FLOAT_EQ(badge.x, -40.0f);
    EXPECT_FLOAT_EQ(badge.y, -35.0f);

    // A winning team whose best score is not above 0 gets none.
    MatchPlayerData::ClearAll();
    Add(1, "me", 0);
    Add(2, "mate", 0);
    // One kill and four deaths give 1 - 4 * 0.25 = 0. That is the best score of the winning team,
    // yet the badge needs one above 0.
    Stats(1, 1, 4, 0);  // 0
    Stats(2, 0, 1, 0);  // -0.25
    Show(1, 0, 0);
    EXPECT_FALSE(HasBadge(0, 1));
    EXPECT_FALSE(HasBadge(0, 2));
}

TEST_F(ResultViewTest, TheDaysRecordCarriesAStreakOfTwoOrMore) {
    Add(1, "me", 0);
    // The win takes the streak from 1 to 2, the smallest that is written out, and the day's wins
    // from 2 to 3.
    LocalDataManager::winningStreak(1);
    LocalDataManager::todayWin(2);
    LocalDataManager::todayLose(1);
    Show(1, 0, 0);
    EXPECT_EQ(UiTest::GetText(Root(), "container/today"),
              "Today's stats: 3 wins 1 loses. <color=#FFCE00FF>Win streak: 2</color>");
    // Seen from team 1 the same 1 to 0 is a loss. The first loss ends the winning streak and the
    // second makes a losing streak of 2, while the day's losses go from 1 to 3.
    Show(1, 0, 1);
    Show(1, 0, 1);
    EXPECT_EQ(UiTest::GetText(Root(), "container/today"),
              "Today's stats: 3 wins 3 loses. Lose streak: 2");
}

TEST_F(ResultViewTest, ShownAgainInAnotherLanguageEveryTextFollowsIt) {
    Add(1, "me", 0);
    LocalDataManager::winningStreak(1);
    Show(1, 0, 0);
    EXPECT_EQ(UiTest::GetText(Root(), "container/today"),
              "Today's stats: 1 wins 0 loses. <color=#FFCE00FF>Win streak: 2</color>");

    // The texts are renewed when the screen is enabled, so it is switched off and on around the
    // language change. ShowResult is not called again, and the day's line must still say one win:
    // redrawing it must not count the match twice.
    ResultView::instance()->gameObject()->SetActive(false);
    LocalDataManager::language("ja");
    ResultView::instance()->gameObject()->SetActive(true);
    EXPECT_EQ(UiTest::GetText(Root(), "container/today"),
              "今日の成績：1勝 0敗 <color=#FFCE00FF>2連勝</color>");
    EXPECT_EQ(UiTest::GetText(Root(), "container/btn_continue/Text"), "つづける");
    // In a team match the header is ResultKDA, where a food brawl has ResultKDC.
    EXPECT_EQ(UiTest::GetText(Root(), "container/txt"),
              LanguageHelper::GetText(TextType::ResultKDA));
}

TEST_F(ResultViewTest, AnEmoticonPopsUpOnItsSendersRow) {
    Add(1, "me", 0);
    Add(7, "them", 1);
    Show(1, 0, 0);
    EXPECT_FALSE(UiTest::IsShown(Root(), "container/team1/player7/emotion"));
    // The event is static and carries the sender's id first; the view must find the row from that
    // id, here in the other team.
    Tank::onResultEmotion.Invoke(7, 2);
    EXPECT_TRUE(UiTest::IsShown(Root(), "container/team1/player7/emotion"));
    engine::Transform* emotion = Row(1, 7)->Find("emotion");
    // The bubble is active at once but starts at scale 0 and grows only as frames are stepped, so
    // this is checked before Run.
    EXPECT_FLOAT_EQ(emotion->localScale().x, 0.0f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(emotion->localScale().x, 1.0f);
    EXPECT_FALSE(UiTest::IsShown(Root(), "container/team0/player1/emotion"));
}

TEST_F(ResultViewTest, TheButtonsWaitForTheExperienceAnswerEvenAFailedOne) {
    Add(1, "me", 0);
    Show(1, 0, 0);
    EXPECT_FALSE(ButtonsShown());
    // The back key finds no Exit button to press.
    EXPECT_FALSE(ResultView::hide());
    // The update goes out only after a delay; 42 frames in, it has not been sent yet.
    Run(1.4f);
    EXPECT_FALSE(log.Contains("send UpdateExp"));
    // Run would not be enough here, since the refused connection needs real time to be reported
    // back to the game.
    ASSERT_TRUE(StepUntil([&] { return ButtonsShown(); }));
    EXPECT_TRUE(log.Contains("send UpdateExp 1,"));
    // A failed answer brings the buttons but must leave the rank as it was.
    EXPECT_EQ(DataManager::rank(), 0u);
}

TEST_F(ResultViewTest, ExitGoesHomeAfterTheInterstitialAndTheBackKeyActsAsExit) {
    Add(1, "me", 0);
    ResultView* view = Show(1, 0, 0);
    // The answer is handed over directly, which saves the wait for the request. Its last three
    // arguments are a currency code, the new balance and the new rank; these values open no
    // dialog, so the buttons appear within the call.
    view->OnUpdateExp(std::nullopt, "CA", 0, 0);
    ASSERT_TRUE(ButtonsShown());
    ASSERT_TRUE(UiTest::PressButton(Root(), "container/btn_exit"));
    // The buttons go away with the first press, so a second one cannot start the exit again.
    EXPECT_FALSE(ButtonsShown());
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 1);
    EXPECT_EQ(LastEvent().name, "TapResultExit");
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);

    Show(1, 0, 0)->OnUpdateExp(std::nullopt, "CA", 0, 0);
    // The return value says whether the key was used: with the Exit button showing, it is true and
    // has the same effect as the press above.
    EXPECT_TRUE(ResultView::hide());
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
}

TEST_F(ResultViewTest, ContinueResetsTheMatchUnlessTheVersionIsTooOld) {
    Add(1, "me", 0);
    Show(1, 0, 0)->OnUpdateExp(std::nullopt, "CA", 0, 0);
    ASSERT_TRUE(UiTest::PressButton(Root(), "container/btn_continue"));
    EXPECT_EQ(LastEvent().name, "TapResultContinue");
    EXPECT_EQ(GameManager::currenGameState(), GameState::WAIT);
    // Continue empties the roster and leaves the view on the result screen, in contrast to the
    // second half of this test.
    EXPECT_TRUE(MatchPlayerData::matchPlayersList.empty());
    EXPECT_EQ(ViewManager::currentView, VIEW::ResultView);

    // A required version above the installed one sends the player home instead.
    DataManager::SetTitleData(DataManager::StringMap{{"andVer", "99.0"}});
    // The first Continue cleared the roster, so the player is added again. A roster that is still
    // filled at the end then shows that no reset took place.
    Add(1, "me", 0);
    Show(1, 0, 0)->OnUpdateExp(std::nullopt, "CA", 0, 0);
    ASSERT_TRUE(UiTest::PressButton(Root(), "container/btn_continue"));
    EXPECT_EQ(ViewManager::currentView, VIEW::HomeView);
    EXPECT_FALSE(MatchPlayerData::matchPlayersList.empty());
}

TEST_F(ResultViewTest, ALevelUpShowsTheRewardDifferenceAndStoresTheBalanceWhenClosed) {
    // The old balance has to be known before the answer arrives, because the reward shown is the
    // difference: 170 - 120 = 50.
    DataManager::SetUserVirtualCurrency({{"GO", 120}, {"CA", 5}});
    Add(1, "me", 0);
    ResultView* view = Show(1, 0, 0);
    view->OnUpdateExp(std::nullopt, "GO", 170, 30);

    LevelUpDialog* dialog = LevelUpDialog::current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(UiTest::GetText(dialog->gameObject(), "container/bg/reward"), "50");
    // The level header is not copied: the same object is moved under the dialog while it is open,
    // and its position is from then on relative to that new parent.
    EXPECT_EQ(view->level_header->transform()->parent(), dialog->transform()->Find("container/bg"));
    EXPECT_EQ(engine::RectTransform::Of(*view->level_header)->anchoredPosition(),
              (Vector2{55.0f, -185.0f}));
    // The balance changes only when the dialog is closed, and the rank after it.
    EXPECT_EQ(DataManager::GetVC("GO"), 120);
    EXPECT_EQ(DataManager::rank(), 0u);

    ASSERT_TRUE(UiTest::PressButton(dialog->gameObject(), "container/btn_yes"));
    engine.Step(kFrame);
    EXPECT_EQ(DataManager::GetVC("GO"), 170);
    EXPECT_EQ(DataManager::rank(), 30u);
    engine::Transform* header = view->level_header->transform();
    EXPECT_EQ(header->parent(), view->container);
    // Parent, place among the siblings and position must all be restored on closing, otherwise the
    // result screen would keep a changed layout.
    EXPECT_EQ(header->GetSiblingIndex(), 1);
    EXPECT_EQ(engine::RectTransform::Of(*view->level_header)->anchoredPosition(),
              (Vector2{20.0f, -100.0f}));
    EXPECT_EQ(LevelUpDialog::current(), nullptr);
}

TEST_F(ResultViewTest, ANewTierOpensTheRankDialogAndTheRankIsSetEitherWay) {
    Add(1, "me", 0);
    ResultView* view = Show(1, 0, 0);
    // From 450 to 460 stays within one tier, so the rank is stored without a dialog. From 399 to
    // 400 crosses into B.
    DataManager::SetRank(450);
    view->CheckRank(460);
    EXPECT_EQ(RankDialog::current(), nullptr);
    EXPECT_EQ(DataManager::rank(), 460u);

    DataManager::SetRank(399);
    view->CheckRank(400);
    RankDialog* dialog = RankDialog::current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(UiTest::IsShown(dialog->gameObject(), "container/bg/uptext"));
    EXPECT_EQ(UiTest::GetText(dialog->gameObject(), "container/bg/uptext"),
              LanguageHelper::GetText(TextType::TitleRankUp) + "\nB");
    EXPECT_EQ(DataManager::rank(), 400u);
    ASSERT_TRUE(UiTest::PressButton(dialog->gameObject(), "container/btn_yes"));
    // Lets the closed dialog go before the next check, so that current() can only return a new
    // one.
    engine.Step(kFrame);

    // A drop opens the dialog too.
    view->CheckRank(399);
    ASSERT_NE(RankDialog::current(), nullptr);
    EXPECT_TRUE(UiTest::IsShown(RankDialog::current()->gameObject(), "container/bg/downtext"));
    EXPECT_EQ(DataManager::rank(), 399u);
}

TEST_F(ResultViewTest, RisingIntoCOrBAsksForAReviewOnce) {
    Add(1, "me", 0);
    ResultView* view = Show(1, 0, 0);
    // From 95 to 105 the rank rises into C. The prompt must wait for the rank dialog to close,
    // hence no message dialog before hide() and one after it.
    DataManager::SetRank(95);
    view->OnUpdateExp(std::nullopt, "CA", 0, 105);
    ASSERT_NE(RankDialog::current(), nullptr);
    EXPECT_EQ(Dialogs(), 0);
    ASSERT_TRUE(RankDialog::hide());
    ASSERT_EQ(Dialogs(), 1);
    const ViewManager::Request& ask = views->requests().back();
    EXPECT_EQ(ask.message, LanguageHelper::GetText(TextType::MessageLeaveReview));
    // Answers the prompt with yes, without a button press. This sets the asked flag, which the
    // second promotion relies on.
    ask.callback(true);
    EXPECT_EQ(LocalDataManager::reviewAsked(), 1);
    EXPECT_TRUE(log.Contains("RequestReview market://details?id="));
    EXPECT_EQ(LastEvent().name, "ReviewOK");
    EXPECT_EQ(LastEvent().strings.at("rank"), "C");

    // Asked already: the next promotion into B asks nothing.
    engine.Step(kFrame);
    DataManager::SetRank(399);
    view->CheckRank(401);
    ASSERT_TRUE(RankDialog::hide());
    EXPECT_EQ(Dialogs(), 1);
}

}  // namespace
}  // namespace zephurra
