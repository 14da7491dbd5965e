// The battle view: timer, scores, countdown, banners, damage frame, kill notice, respawn
// countdown and the battle log.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "HudFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zephurra::test {
namespace {

using engine::UiTest;

// Reads the view by object path, as it appears on screen, and lets time pass with Run. Fields of
// the view are checked only where the screen cannot tell, such as the timer's end time.
class GameViewTest : public HudFixture {
  protected:
    void SetUp() override { view = ShowView(); }

    const engine::GameObject* root() const { return view->gameObject(); }
    // The path must name an existing text, since the result is used without a check.
    std::string TextAt(std::string_view path) const { return *UiTest::GetText(root(), path); }
    bool Shown(std::string_view path) const { return UiTest::IsShown(root(), path); }
    float ScaleX(std::string_view path) const {
        return UiTest::Find(root(), path)->transform()->localScale().x;
    }
    // Every log line ends in a line break, and getline gives no extra empty line after the last
    // one, so the size of the result is the number of log lines. An empty log gives none.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(TextAt("container/logText"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    GameView* view = nullptr;
};

TEST_F(GameViewTest, WakesWithEveryNoticeHiddenAndTextsInTheLanguage) {
    for (const char* path : {"container/kill", "container/noAmmoText", "container/ready",
                             "container/go", "container/matchOver", "container/spawn",
                             "container/suddenDeath", "damage_top", "damage_bottom"}) {
        EXPECT_FALSE(Shown(path)) << path;
    }
    EXPECT_EQ(TextAt("container/noAmmoText"), "Out of ammo!\nReloading...");
    EXPECT_EQ(TextAt("container/suddenDeath"), "Sudden death!");
    EXPECT_EQ(TextAt("container/matchOver/txt"), "MATCH OVER");
    EXPECT_EQ(TextAt("container/EmotionUI/chatBtn/Text"), "Chat ▼");

    // A new language is taken the next time the view is shown.
    view->gameObject()->SetActive(false);
    LocalDataManager::language("ja");
    view->gameObject()->SetActive(true);
    EXPECT_EQ(TextAt("container/suddenDeath"), "サドンデス！");
    EXPECT_EQ(TextAt("container/EmotionUI/chatBtn/Text"), "チャット ▼");
}

TEST_F(GameViewTest, InstanceIsTheOneViewCreatedOnceUnderTheCanvas) {
    // The shown view, the instance and the object under the canvas must be the same one, so asking
    // for it again does not build a second.
    EXPECT_EQ(GameView::instance(), view);
    EXPECT_EQ(engine::GameObject::Find("Canvas/container/GameView"), view->gameObject());
    EXPECT_EQ(engine::Object::FindObjectsOfType<GameView>(true).size(), 1u);
}

TEST_F(GameViewTest, TimerCountsDownGrowsForTheLastTenSecondsAndSoundsEachOfThem) {
    ASSERT_TRUE(view->startTimer(12.0f));
    EXPECT_EQ(TextAt("container/header/timerText"), "12");
    // Half size is the normal state; the text reaches full size only in the last ten seconds.
    EXPECT_FLOAT_EQ(ScaleX("container/header/timerText"), 0.5f);
    // The end time is kept because the displayed second alone could not tell an untouched timer
    // from one moved by a fraction.
    const double target = view->targetTime;

    // A second start while it runs answers false and changes nothing.
    Run(1.0f);
    EXPECT_FALSE(view->startTimer(30.0f));
    EXPECT_DOUBLE_EQ(view->targetTime, target);
    EXPECT_EQ(TextAt("container/header/timerText"), "11");
    EXPECT_EQ(SoundManager::PlayCount(SoundType::count), 0);

    Run(1.5f);  // 9.5 s left: shown as 10, grown
    // Remaining time is rounded up, so 9.5 shows as 10 and 0 appears only when time is really up.
    EXPECT_EQ(TextAt("container/header/timerText"), "10");
    EXPECT_FLOAT_EQ(ScaleX("container/header/timerText"), 1.0f);
    EXPECT_EQ(SoundManager::PlayCount(SoundType::count), 1);

    // Runs half a second past the end, to see the timer stop by itself at 0 instead of going below
    // it.
    Run(10.0f);
    EXPECT_FALSE(view->timerFlag);
    EXPECT_EQ(TextAt("container/header/timerText"), "0");
    EXPECT_EQ(SoundManager::PlayCount(SoundType::count), 10);  // 10 down to 1

    // A finished timer can start again; clearing empties the text.
    EXPECT_TRUE(view->startTimer(5.0f));
    // Clears a timer that is still running, so both the flag and the text have to change.
    view->clearTimer();
    EXPECT_FALSE(view->timerFlag);
    EXPECT_EQ(TextAt("container/header/timerText"), "");
}

TEST_F(GameViewTest, AChangedScorePopsAndThePlayersTeamIsOnTheLeft) {
    // The same score as at the start, so no pop is expected.
    view->updateScore(0, 0);
    EXPECT_FLOAT_EQ(ScaleX("container/header/s0"), 1.0f);
    view->updateScore(1, 0);
    EXPECT_EQ(TextAt("container/header/s0"), "1");
    EXPECT_FLOAT_EQ(ScaleX("container/header/s0"), 1.5f);
    // Only the side whose score changed grows; the other keeps its size.
    EXPECT_FLOAT_EQ(ScaleX("container/header/s1"), 1.0f);
    Run(0.6f);
    EXPECT_FLOAT_EQ(ScaleX("container/header/s0"), 1.0f);

    const auto x = [&](const char* path) {
        return engine::RectTransform::Of(*UiTest::Find(root(), path))->anchoredPosition().x;
    };
    // The scores swap places, not values: s0 still belongs to team 0 and moves to the right when
    // the player is on team 1.
    view->updateTeamScore(1);
    EXPECT_FLOAT_EQ(x("container/header/s0"), 150.0f);
    EXPECT_FLOAT_EQ(x("container/header/s1"), -150.0f);
    view->updateTeamScore(0);
    EXPECT_FLOAT_EQ(x("container/header/s0"), -150.0f);
    EXPECT_FLOAT_EQ(x("container/header/s1"), 150.0f);
}

TEST_F(GameViewTest, ReadyThenGoThenTheBattleMusic) {
    // The earlier music must be playing first, or the fade-out checked below would prove nothing.
    SoundManager::Play(SoundType::BGM2, true, 0.15f, true);
    view->ShowReady(3.0f);
    EXPECT_TRUE(Shown("container/ready"));
    EXPECT_FLOAT_EQ(ScaleX("container/ready"), 0.0f);
    Run(0.7f);  // grown after 0.3 s of delay and 0.25 s
    EXPECT_FLOAT_EQ(ScaleX("container/ready"), 1.0f);
    EXPECT_FALSE(Shown("container/go"));

    // 2.1 seconds have passed since ShowReady, so the first banner has given way to the second.
    Run(1.4f);  // past 1.98 s
    EXPECT_FALSE(Shown("container/ready"));
    EXPECT_TRUE(Shown("container/go"));
    EXPECT_EQ(SoundManager::PlayCount(SoundType::go), 1);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM2));  // faded out over 1.2 s

    // 3.1 seconds in all, just past the 3 given to ShowReady: the second banner goes and the
    // battle music starts.
    Run(1.0f);
    EXPECT_FALSE(Shown("container/go"));
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::BGM1));
    EXPECT_FLOAT_EQ(SoundManager::FindAudioSource(SoundType::BGM1)->volume, 0.27f);
}

TEST_F(GameViewTest, ReadyWithTheMusicOffStartsNoMusic) {
    LocalDataManager::bgm(false);
    view->ShowReady(3.0f);
    // The same length as the run with music on, so the moment at which it would start has passed.
    Run(3.1f);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM1));
}

TEST_F(GameViewTest, MatchOverHidesTheOtherNoticesWhistlesAndStopsTheMusic) {
    SoundManager::startBGM();
    // The other notices are put up first, so that hiding them is a real change.
    view->VisibleSuddenDeath(true);
    view->VisibleNoAmmo(true);
    MakeTank(2, 1, "Bob");
    view->startSpawnTimer(2, 0);
    EXPECT_TRUE(Shown("container/spawn"));

    view->VisibleMatchOver(true);
    EXPECT_TRUE(Shown("container/matchOver"));
    // The banner starts at double size and shrinks to normal within the next 0.4 seconds.
    EXPECT_FLOAT_EQ(ScaleX("container/matchOver"), 2.0f);
    EXPECT_FALSE(Shown("container/suddenDeath"));
    EXPECT_FALSE(Shown("container/noAmmoText"));
    EXPECT_FALSE(Shown("container/spawn"));
    EXPECT_EQ(SoundManager::PlayCount(SoundType::whistle), 1);
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::BGM1));
    Run(0.4f);
    EXPECT_FLOAT_EQ(ScaleX("container/matchOver"), 1.0f);
}

TEST_F(GameViewTest, DamageFrameShowsOnlyBelowFullHealthAndStrengthensAsHealthFalls) {
    const auto* top = UiTest::Find<engine::Image>(root(), "damage_top");
    const auto* bottom = UiTest::Find<engine::Image>(root(), "damage_bottom");
    view->SetDamage(0.25f);
    EXPECT_TRUE(Shown("damage_top"));
    EXPECT_TRUE(Shown("damage_bottom"));
    // The alpha is the share of health lost: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(top->color.a, 0.75f);
    EXPECT_FLOAT_EQ(bottom->color.a, 0.75f);
    EXPECT_FLOAT_EQ(top->color.r, 1.0f);
    EXPECT_FLOAT_EQ(top->color.g, 1.0f);
    view->SetDamage(1.0f);
    // At full health the frame is switched off, not just drawn with an alpha of 0.
    EXPECT_FALSE(Shown("damage_top"));
    EXPECT_FALSE(Shown("damage_bottom"));
}

TEST_F(GameViewTest, KillNoticeNamesTheVictimSizesToItAndFadesAway) {
    // The notice gets only an id, so a tank with that id must exist for its name to be found.
    MakeTank(4, 1, "Bob");
    view->VisibleKill(true, 4);
    EXPECT_EQ(TextAt("container/kill/killText"), "You defeated Bob");
    const auto* text = UiTest::Find<engine::Text>(root(), "container/kill/killText");
    const engine::Vector2 size =
        engine::RectTransform::Of(*UiTest::Find(root(), "container/kill"))->sizeDelta();
    // The width follows the name with 80 to spare, while the height is fixed.
    EXPECT_FLOAT_EQ(size.x, text->preferredWidth() + 80.0f);
    EXPECT_FLOAT_EQ(size.y, 50.0f);

    Run(1.6f);
    // After 1.6 seconds the notice is still there but already fading; 0.3 seconds later it is
    // gone.
    EXPECT_TRUE(Shown("container/kill"));
    EXPECT_LT(UiTest::Find<engine::CanvasGroup>(root(), "container/kill")->alpha, 1.0f);
    Run(0.3f);
    EXPECT_FALSE(Shown("container/kill"));

    // A second notice starts opaque again; an unknown victim leaves the name empty.
    view->VisibleKill(true, 99);
    EXPECT_EQ(TextAt("container/kill/killText"), "You defeated ");
    // The first notice ended faded out, so without resetting the alpha this one would stay
    // invisible.
    EXPECT_FLOAT_EQ(UiTest::Find<engine::CanvasGroup>(root(), "container/kill")->alpha, 1.0f);
}

TEST_F(GameViewTest, RespawnCountdownTakesThePerkOffTheDelayAndNamesTheKiller) {
    struct Case {
        std::string killerName;
        int killerID;
        int perk;
        std::string first;
    };
    MakeTank(3, 1, "Bob");
    MakeTank(5, 1, "");
    // The delay is 4 seconds less the perk, so a perk of 2 starts at 2. A tank with an empty name
    // shows as "No name", while an id that belongs to no tank leaves the name blank.
    const std::vector<Case> cases = {
        {"Bob", 3, 2, "You were defeated\nby Bob!\nReviving in 2s"},
        {"", 5, 0, "You were defeated\nby No name!\nReviving in 4s"},
        {"", 42, 1, "You were defeated\nby !\nReviving in 3s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.killerID);
        // Put up again for each case, because the respawn notice takes its place.
        view->VisibleNoAmmo(true);
        view->startSpawnTimer(c.killerID, c.perk);
        EXPECT_TRUE(Shown("container/spawn"));
        EXPECT_FALSE(Shown("container/noAmmoText"));
        EXPECT_EQ(TextAt("container/spawn/spawnText"), c.first);
        // Stops 0.1 seconds before the end, where rounding up still shows 1s. The 0.2 seconds
        // below then cross the end with the same margin: for a perk of 2 at 1.9 and 2.1.
        Run(static_cast<float>(4 - c.perk) - 0.1f);
        EXPECT_TRUE(Shown("container/spawn"));
        EXPECT_NE(TextAt("container/spawn/spawnText").find("Reviving in 1s"), std::string::npos);
        Run(0.2f);
        EXPECT_FALSE(Shown("container/spawn"));
    }
}

TEST_F(GameViewTest, ChatLinesKeepTheNewestTenAndKillLinesNeverTrim) {
    MakeTank(1, 0, "Ann");
    MakeTank(2, 1, "Bob");
    // Eleven lines from m0 to m10, one more than the log keeps, so the nameless m0 is the one that
    // goes. The odd numbers come from team 1 and the even ones from team 0.
    for (int i = 0; i < 11; ++i)
        view->updateLog(i % 2, i == 0 ? "" : "Ann", "m" + std::to_string(i));
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 10u);
    // The colour follows the team and not the name: both teams write as Ann, yet m1 and m10
    // differ.
    EXPECT_EQ(lines.front(), "<color=#FF83BB>Ann</color> : m1");
    EXPECT_EQ(lines.back(), "<color=#7ED3FF>Ann</color> : m10");

    // Two ids select the kill line. Names and colours come from the tanks found by those ids,
    // unlike a chat line, which is given its team and name.
    view->updateLog(1, 2);
    view->updateLog(2, 1);
    lines = LogLines();
    // Ten chat lines plus two kill lines: adding a kill does not push out an old line.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[10], "<color=#7ED3FF>Ann</color>➡<color=#FF83BB>Bob</color>");
    EXPECT_EQ(lines[11], "<color=#FF83BB>Bob</color>➡<color=#7ED3FF>Ann</color>");

    // A missing tank adds nothing and is logged.
    view->updateLog(1, 77);
    EXPECT_EQ(LogLines().size(), 12u);
    EXPECT_TRUE(capture.Contains("updateLog not found 1 77"));
}

TEST_F(GameViewTest, AChatLineFromANamelessTankShowsNoName) {
    view->updateLog(0, "", "hi");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"<color=#7ED3FF>No name</color> : hi"});
    // The plain text has no colour tags but keeps the line break that ends each log line.
    EXPECT_EQ(UiTest::GetPlainText(root(), "container/logText"), "No name : hi\n");
}

TEST_F(GameViewTest, TheOldestLineGoesEveryFiveSeconds) {
    MakeTank(1, 0, "Ann");
    MakeTank(2, 1, "Bob");
    // Starts the five-second clock at 0.
    view->updateLog(0, "Ann", "a");
    Run(3.0f);
    // A kill line into a log that is not empty keeps the clock.
    view->updateLog(1, 2);
    // 5.2 seconds after the chat line, but only 2.2 after the kill line: one line goes, which
    // shows that the clock kept running.
    Run(2.2f);
    EXPECT_EQ(LogLines().size(), 1u);
    // The clock starts over after each removal, so the second line goes at about 10 seconds and
    // not together with the first.
    Run(5.0f);
    EXPECT_TRUE(LogLines().empty());

    // A kill line into an empty log starts the clock; a chat line always restarts it.
    view->updateLog(1, 2);
    Run(4.0f);
    view->updateLog(0, "Ann", "b");
    // 8 seconds after the kill line but only 4 after the chat line. Both are still there, because
    // the chat line restarted the clock.
    Run(4.0f);
    EXPECT_EQ(LogLines().size(), 2u);
    // 5.2 seconds after the chat line the clock runs out, and only the oldest line is removed.
    Run(1.2f);
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(GameViewTest, HidingTheViewEmptiesTheLogAndStopsTheTimerAndNotices) {
    view->updateLog(0, "Ann", "a");
    view->startTimer(30.0f);
    view->SetDamage(0.5f);
    view->VisibleMatchOver(true);
    view->gameObject()->SetActive(false);
    EXPECT_TRUE(view->logList.empty());
    EXPECT_FALSE(view->timerFlag);
    // Under a hidden parent everything looks hidden, so the object's own flag is read. If it
    // stayed set, the notice would be back when the view is shown again.
    EXPECT_FALSE(view->damage_top->gameObject()->activeSelf());
    EXPECT_FALSE(view->matchOver->activeSelf());
}

TEST_F(GameViewTest, LayoutFollowsTheOrientation) {
    const auto position = [&](const char* path) {
        return engine::RectTransform::Of(*UiTest::Find(root(), path))->anchoredPosition();
    };
    // Portrait 750 x 1334 (the design size: the canvas is the screen).
    EXPECT_EQ(position("container/header"), (engine::Vector2{0.0f, 667.0f - 125.0f}));
    EXPECT_EQ(position("container/kill"), (engine::Vector2{0.0f, 315.0f}));
    // -375 is the left edge of a screen 750 wide; the log begins 20 inside it and 180 below the
    // top.
    EXPECT_EQ(position("container/logText"), (engine::Vector2{20.0f - 375.0f, 667.0f - 180.0f}));

    // The view manager sees the turn in one frame and lays the views out in the next.
    engine::Screen::SetSize(1334, 750);
    engine.Step(1.0f / 30.0f);
    engine.Step(1.0f / 30.0f);
    EXPECT_FALSE(ViewManager::isPortrait);
    // The halves have changed places: the top edge is now at 375 and the left edge at -667. The
    // distances from the top shrink too, from 125 to 75 here and from 180 to 130 for the log.
    EXPECT_EQ(position("container/header"), (engine::Vector2{0.0f, 375.0f - 75.0f}));
    EXPECT_EQ(position("container/kill"), (engine::Vector2{0.0f, 225.0f}));
    EXPECT_EQ(position("container/logText"), (engine::Vector2{20.0f - 667.0f, 375.0f - 130.0f}));
    EXPECT_TRUE(capture.Contains("isPortrait=false"));
}

}  // namespace
}  // namespace zephurra::test
