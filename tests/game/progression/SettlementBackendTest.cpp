// Settlement against a real zephurra-backend: the result screen of a signed-in player sends
// the match's statistics with the new rating, asks for the experience award, and shows what
// the backend paid and decided.

#include "../backend/BackendFixture.h"

#include "engine/core/Log.h"
#include "engine/ui/UiTest.h"
#include "game/match/GameManager.h"
#include "game/match/MatchPlayerData.h"
#include "game/progression/GlickoCalculator.h"
#include "game/progression/LevelUpDialog.h"
#include "game/progression/MatchSettlement.h"
#include "game/ui/RankDialog.h"
#include "game/ui/ResultView.h"
#include "game/ui/ViewTemplates.h"

namespace zephurra::testing {
namespace {

using nlohmann::json;

// Signs in and sets up a finished team match with three humans and three bots, ready for the
// result screen. The tests open that screen through Show, step until the requests have been
// answered, then compare the backend's statistics with the client's state.
class SettlementBackendTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be checked here before the server is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SignIn());
        MatchPlayerData::ClearAll();
        GameManager::SetGameModeForTests(GameMode::TEAM_MATCH);
        GameManager::friendMatch = FriendMatchPhase::NO;
        GameManager::playerID = 1;
        // The tests wait for this flag to drop before they read the statistics, so it must be set
        // before the result is shown.
        LocalDataManager::gameStarted(true);
        RegisterViewTemplates();
        RegisterResultViewTemplates();
        // Me and two bots against two humans and a bot.
        MatchPlayerData::AddPlayerData(1, "me", 0, 0, 0, 0, true, false, 0, 1, 1500, 350);
        MatchPlayerData::AddPlayerData(-998, "Bot", 0, 0, 0, 1, false, true, 0, 1, 1500, 350);
        MatchPlayerData::AddPlayerData(-997, "Bot", 0, 0, 0, 2, false, true, 0, 1, 1500, 350);
        MatchPlayerData::AddPlayerData(2, "rival", 0, 0, 1, 0, false, false, 0, 1, 1600, 100);
        MatchPlayerData::AddPlayerData(3, "other", 0, 0, 1, 1, false, false, 0, 1, 1400, 200);
        MatchPlayerData::AddPlayerData(-995, "Bot", 0, 0, 1, 2, false, true, 0, 1, 1500, 350);
        // The counts go on the local player's own record, id 1, the same id as playerID; the kills
        // are expected back from the backend as 3.
        auto me = MatchPlayerData::FindById(1);
        me->kill = 3;
        me->death = 1;
        me->assist = 2;
    }
    void TearDown() override {
        MatchPlayerData::ClearAll();
        // The phase is static, so the friend match test would otherwise leave it set for whatever
        // runs next.
        GameManager::friendMatch = FriendMatchPhase::NO;
        BackendFixture::TearDown();
    }

    // Opens the result view and settles the match for team 0, so 5:2 is a win. The view is changed
    // first, and the instance is fetched after that.
    ResultView* Show(int s0, int s1) {
        views_->changeView(VIEW::ResultView);
        ResultView* view = ResultView::instance();
        view->ShowResult(s0, s1, 0);
        return view;
    }

    // Logs in again with the same device id and asks for the player statistics, so the values come
    // from the backend and not from the client's copy. The list of name and value pairs becomes
    // one object keyed by name.
    json Statistics() {
        auto answer = server_->Post(
            "/v1/login/device",
            {{"deviceId", DeviceId()}, {"infoRequest", {{"getPlayerStatistics", true}}}});
        json byName = json::object();
        for (const auto& statistic : answer.body["infoResult"]["playerStatistics"])
            byName[statistic["name"].get<std::string>()] = statistic["value"];
        return byName;
    }
    bool ButtonsShown() const {
        return engine::UiTest::IsShown(ResultView::instance()->gameObject(), "container/btn_exit");
    }
};

TEST_F(SettlementBackendTest, APublicWinRecordsTheRatingPlayedAgainstTheTwoHumans) {
    engine::LogCapture log;
    // The player's starting rating and deviation, rated against the two humans of the other team
    // with a score of 1. The bot on that team is left out.
    Glicko2::GlickoPlayer expected(1500, 350, 0.06);
    Glicko2::GlickoCalculator::CalculateRanking(expected,
                                                {Glicko2::GlickoOpponent(1600, 100, 1.0, 0.06),
                                                 Glicko2::GlickoOpponent(1400, 200, 1.0, 0.06)});

    Show(5, 2);
    EXPECT_EQ(log.Count("opponents "), 2u);
    // Checked before any stepping: the client's rating is already updated when Show returns.
    EXPECT_DOUBLE_EQ(DataManager::glickoPlayer.Rating, expected.Rating);
    ASSERT_TRUE(StepUntil([&] { return !LocalDataManager::gameStarted(); }));
    const json statistics = Statistics();
    // Statistics are whole numbers, 10000 times the value with the rest cut off. The same cast on
    // this side makes the comparison exact.
    EXPECT_EQ(statistics["rating"], static_cast<std::int64_t>(expected.Rating * 10000));
    EXPECT_EQ(statistics["rd"], static_cast<std::int64_t>(expected.RatingDeviation * 10000));
    EXPECT_EQ(statistics["kill"], 3);
    EXPECT_EQ(statistics["0_win_season"], 1);

    // The experience answer (three humans played): a first win reaches level 2 here, and the
    // rank goes up inside its tier.
    ASSERT_TRUE(StepUntil([&] { return ButtonsShown(); }));
    // The request begins with the result, 1 for a public win, and then the number of humans,
    // counting the player.
    EXPECT_TRUE(log.Contains("send UpdateExp 1,3,"));
    LevelUpDialog* dialog = LevelUpDialog::current();
    ASSERT_NE(dialog, nullptr) << "no level-up";
    // The balance before the dialog is accepted. The dialog shows the difference up to the new
    // balance of 50, so with 20 held it would read 30.
    const std::int32_t held = DataManager::GetVC("FG");
    EXPECT_EQ(engine::UiTest::GetText(dialog->gameObject(), "container/bg/reward"),
              std::to_string(50 - held));
    // The new rank is held back while the dialog is open; pressing the button below moves both the
    // balance and the rank on.
    EXPECT_EQ(DataManager::rank(), 0u);
    ASSERT_TRUE(engine::UiTest::PressButton(dialog->gameObject(), "container/btn_yes"));
    EXPECT_EQ(DataManager::GetVC("FG"), 50);
    EXPECT_EQ(DataManager::rank(), 20u);
    EXPECT_EQ(RankDialog::current(), nullptr);
}

TEST_F(SettlementBackendTest, AFriendMatchSendsTheSameRatingWithAWiderDeviationAndNoResult) {
    engine::LogCapture log;
    // Must be set before Show, which settles the match at once.
    GameManager::friendMatch = FriendMatchPhase::IN_ROOM;
    ResultView* view = Show(5, 2);
    EXPECT_EQ(view->isWin, "0");
    EXPECT_EQ(log.Count("opponents "), 0u);
    ASSERT_TRUE(StepUntil([&] { return !LocalDataManager::gameStarted(); }));
    const json statistics = Statistics();
    // The unchanged rating of 1500 times 10000.
    EXPECT_EQ(statistics["rating"], 15000000);
    EXPECT_EQ(statistics["rd"],
              static_cast<std::int64_t>(DataManager::glickoPlayer.RatingDeviation * 10000));
    // Without opponents the deviation grows by the volatility alone: sqrt(350^2 + (0.06 *
    // 173.7178)^2).
    EXPECT_NEAR(DataManager::glickoPlayer.RatingDeviation, 350.155, 0.001);
    ASSERT_TRUE(StepUntil([&] { return ButtonsShown(); }));
    // The result is sent as 0 even though the scores were a win, while the three humans are still
    // counted.
    EXPECT_TRUE(log.Contains("send UpdateExp 0,3,"));
}

}  // namespace
}  // namespace zephurra::testing
