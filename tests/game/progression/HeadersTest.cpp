// The level and currency headers on the manual clock: the level header plays a gain level by
// level and shows the store's state at once when it was away; the currency header counts
// balances with the jingle and flying icons on a gain and quietly on spending; the icons fly
// from the middle of the screen to their coin on the header.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTest.h"
#include "game/common/SoundManager.h"
#include "game/progression/DataManager.h"
#include "game/progression/LevelHeader.h"
#include "game/progression/VCHeader.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/HeaderTemplates.h"
#include "game/ui/IconMove.h"
#include "game/ui/ViewManager.h"
#include "platform/MemorySaveStore.h"

namespace zephurra {
namespace {

using engine::UiTest;

// All timing below runs on fixed steps of this length, so animation results do not depend on the
// speed of the machine.
constexpr float kFrame = 1.0f / 30.0f;

class HeadersTest : public testing::Test {
  protected:
    // Screen size, orientation and margin are static, so they are set to known values before
    // anything is laid out. The header templates must be registered before a header or icon is
    // built from them, and the in-memory store keeps saved data off the disk.
    HeadersTest() {
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        DataManager::ResetForTests();
        SoundManager::ResetForTests();
        engine::Screen::SetSize(750, 1334);
        ViewManager::isPortrait = true;
        ViewManager::TopBottomMargin = 0.0f;
        RegisterHeaderTemplates();
        canvas = engine::UiFactory::CreateCanvas("Canvas");
    }
    // Some icon cases change the orientation and margin. Restoring them here keeps those static
    // values from leaking into other suites in the same process.
    ~HeadersTest() override {
        DataManager::ResetForTests();
        ViewManager::isPortrait = true;
        ViewManager::TopBottomMargin = 0.0f;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    // Rounds instead of truncating, because the float quotient can fall just below a whole number:
    // half a second has to give 15 frames, not 14.
    void Run(float seconds) { Step(static_cast<int>(std::lround(seconds / kFrame))); }

    // A missing path gives a marker text, so a wrong child name shows up as a readable mismatch
    // and does not dereference an empty optional.
    std::string Text(engine::GameObject* root, const char* path) {
        return UiTest::GetText(root, path).value_or("<none>");
    }

    // Looks only at the canvas's direct children, where the icons are placed beside the header.
    // The pointers are good only until an icon lands and is destroyed, so ask again after
    // stepping.
    std::vector<IconMove*> Icons() {
        std::vector<IconMove*> icons;
        engine::Transform* under = canvas->transform();
        for (int i = 0; i < under->childCount(); ++i) {
            if (auto* icon = under->GetChild(i)->gameObject()->GetComponent<IconMove>())
                icons.push_back(icon);
        }
        return icons;
    }

    // Members are destroyed in reverse order, so the log capture outlives the engine and still
    // receives whatever the engine logs while shutting down.
    engine::LogCapture capture;
    engine::Engine engine;
    engine::GameObject* canvas = nullptr;
};

// --- level header

class LevelHeaderTest : public HeadersTest {
  protected:
    // A snapshot of what a player would see in one frame. Texts are copied, so recorded frames
    // stay valid while the header goes on changing.
    struct Frame {
        std::string level;
        std::string exp;
        float width;
        float scale;
    };

    // Makes the header without stepping the engine, so checks straight after it see what the
    // header shows before its first frame.
    engine::GameObject* Build() {
        engine::GameObject* made = BuildLevelHeader(canvas->transform());
        header = made->GetComponent<LevelHeader>();
        return made;
    }
    float Width() const { return header->rt->sizeDelta().x; }
    Frame Now() {
        return {Text(header->gameObject(), "level_txt"), Text(header->gameObject(), "exp_txt"),
                Width(), header->level_txt->transform()->localScale().x};
    }
    // What the header shows after each frame, for that long.
    std::vector<Frame> Record(float seconds) {
        std::vector<Frame> frames;
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            Step();
            frames.push_back(Now());
        }
        return frames;
    }

    LevelHeader* header = nullptr;
};

TEST_F(LevelHeaderTest, AGainOverTwoLevelsPlaysEachLevelWithAPopAndStopsWhereTheExpIs) {
    // Set before the header exists, so it starts at 15 with nothing to animate. Level 1 runs from
    // 0 to 20, level 2 from 20 to 60 and level 3 from 60 to 120, which makes 65 read as 5 of 60.
    DataManager::SetExp(15);
    Build();
    EXPECT_EQ(Text(header->gameObject(), "level_txt"), "1");
    EXPECT_EQ(Text(header->gameObject(), "exp_txt"), "15 / 20");
    EXPECT_FLOAT_EQ(Width(), 15.0f / 20.0f * LevelHeader::kMeterWidth);

    DataManager::SetExp(65);
    EXPECT_TRUE(capture.Contains("lv=1=>3 exp=15=>65"));
    const std::vector<Frame> frames = Record(3.0f);

    // The level number only goes up, one at a time, with a pop at each new level.
    std::vector<std::string> levels;
    // Collapses the frames into the sequence of distinct levels, which would expose a skipped
    // level or a step backwards.
    for (const Frame& f : frames) {
        if (levels.empty() || levels.back() != f.level)
            levels.push_back(f.level);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"1", "2", "3"}));
    for (const char* level : {"2", "3"}) {
        float biggest = 0.0f;
        for (const Frame& f : frames)
            biggest = f.level == level ? std::max(biggest, f.scale) : biggest;
        EXPECT_GT(biggest, 1.6f) << "pop of " << level;
        EXPECT_LE(biggest, LevelHeader::kPopScale + 1e-4f);
    }

    // Level 1 fills from 15 of 20 to the end; each new level pops over the full meter of the
    // one before, then fills from empty: level 2 to 40 of 40 over about a second, level 3 to
    // 5 of 60.
    auto saw = [&](const std::string& level, const std::string& exp) {
        return std::any_of(frames.begin(), frames.end(),
                           [&](const Frame& f) { return f.level == level && f.exp == exp; });
    };
    // The number changes before the meter does: during the pop the new level 2 still stands over
    // level 1's full 20 / 20, and only afterwards does the text switch to 0 / 40.
    EXPECT_TRUE(saw("2", "20 / 20"));
    EXPECT_TRUE(saw("3", "40 / 40"));
    EXPECT_TRUE(saw("2", "0 / 40"));
    EXPECT_TRUE(saw("3", "0 / 60"));
    std::string level = "1";
    bool filling = true;
    float lastWidth = 15.0f / 20.0f * LevelHeader::kMeterWidth;
    int level2Frames = 0;
    // Walks the frames as a small state machine. A new level turns filling off; frames in the pop
    // must show a full meter; the first frame below full must be exactly empty and turns filling
    // back on. From there the width may only grow until the next level.
    for (const Frame& f : frames) {
        if (f.level != level) {
            level = f.level;
            filling = false;
        }
        if (f.scale > 1.0f) {
            EXPECT_FLOAT_EQ(f.width, LevelHeader::kMeterWidth) << "pop of " << f.level;
            continue;
        }
        if (!filling && f.width < LevelHeader::kMeterWidth) {
            // The pop is over: the new level's meter starts empty.
            filling = true;
            EXPECT_FLOAT_EQ(f.width, 0.0f) << f.level;
            lastWidth = 0.0f;
        }
        // Covers frames where the scale is back to 1 but the meter is still full from the old
        // level; they belong to neither the pop nor the new fill.
        if (!filling)
            continue;
        EXPECT_GE(f.width, lastWidth - 1e-3f) << f.level << " " << f.exp;
        lastWidth = f.width;
        if (f.level == "2" && f.width > 0.0f && f.width < LevelHeader::kMeterWidth)
            ++level2Frames;
    }
    // A whole meter takes one second, or 30 frames. Frames that are exactly empty or full are not
    // counted, which leaves about 29.
    EXPECT_NEAR(level2Frames, 29, 2);

    // 0.25 s + pop 0.4 s + 1 s + pop 0.4 s + 0.1 s: still playing at 2 s, done by 2.5 s.
    const Frame& at2s = frames[static_cast<std::size_t>(2.0f / kFrame) - 1];
    // The parts add up to about 2.13 s, so at 2 s at least one of level, text and scale must still
    // differ from the final state.
    EXPECT_FALSE(at2s.level == "3" && at2s.exp == "5 / 60" && at2s.scale == 1.0f);
    for (std::size_t i = static_cast<std::size_t>(2.5f / kFrame); i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].level, "3");
        EXPECT_EQ(frames[i].exp, "5 / 60");
        EXPECT_FLOAT_EQ(frames[i].width, 5.0f / 60.0f * LevelHeader::kMeterWidth);
        EXPECT_FLOAT_EQ(frames[i].scale, 1.0f);
    }
}

TEST_F(LevelHeaderTest, ShowsTheStoresStateWithoutAnimationAtEveryLevel) {
    struct Case {
        std::uint64_t exp;
        const char* level;
        const char* text;
        float fill;
    };
    // The pairs sit on both sides of a level change: 19 is the last point of level 1, and 20 opens
    // level 2 with an empty meter. For 256509 the level started at 230510, which leaves 25999 of
    // 26000. Level 50 has no next threshold, so it shows MAX with a full meter.
    const Case cases[] = {
        {0, "1", "0 / 20", 0.0f},    {19, "1", "19 / 20", 19.0f / 20.0f},
        {20, "2", "0 / 40", 0.0f},   {256509, "49", "25999 / 26000", 25999.0f / 26000.0f},
        {256510, "50", "MAX", 1.0f}, {5000000, "50", "MAX", 1.0f},
    };
    Build();
    for (const Case& c : cases) {
        DataManager::SetExp(c.exp);
        // The active header also hears the experience change and would animate it. Calling this
        // straight after, with no frame in between, must put the final state on screen regardless.
        header->ShowDirect();
        EXPECT_EQ(Text(header->gameObject(), "level_txt"), c.level) << c.exp;
        EXPECT_EQ(Text(header->gameObject(), "exp_txt"), c.text) << c.exp;
        EXPECT_FLOAT_EQ(Width(), c.fill * LevelHeader::kMeterWidth) << c.exp;
        EXPECT_FLOAT_EQ(header->rt->sizeDelta().y, LevelHeader::kMeterHeight);
    }
}

TEST_F(LevelHeaderTest, AGainIntoTheHighestLevelEndsFullWithMax) {
    // This is near the end of level 49, 25490 of 26000, so the remaining fill is short and 1.5 s
    // is enough for it and the pop.
    DataManager::SetExp(256000);
    Build();
    DataManager::SetExp(256600);
    const std::vector<Frame> frames = Record(1.5f);
    EXPECT_EQ(frames.front().level, "49");
    EXPECT_EQ(frames.back().level, "50");
    EXPECT_EQ(frames.back().exp, "MAX");
    EXPECT_FLOAT_EQ(frames.back().width, LevelHeader::kMeterWidth);
}

TEST_F(LevelHeaderTest, AnInactiveHeaderShowsTheFinalStateAtOnceWhenEnabled) {
    DataManager::SetExp(15);
    engine::GameObject* made = Build();
    Step();
    made->SetActive(false);
    capture.Clear();
    DataManager::SetExp(65);
    // An inactive header must not begin an animation. Ten frames later it still shows the old
    // level, and only enabling it brings it up to date.
    EXPECT_FALSE(capture.Contains("lv="));
    Step(10);
    EXPECT_EQ(Text(made, "level_txt"), "1");

    made->SetActive(true);
    EXPECT_EQ(Text(made, "level_txt"), "3");
    EXPECT_EQ(Text(made, "exp_txt"), "5 / 60");
    // Keeps recording for a second to prove that no delayed animation starts after the direct
    // update.
    for (const Frame& f : Record(1.0f)) {
        EXPECT_EQ(f.level, "3");
        EXPECT_EQ(f.exp, "5 / 60");
        EXPECT_FLOAT_EQ(f.width, 5.0f / 60.0f * LevelHeader::kMeterWidth);
        EXPECT_FLOAT_EQ(f.scale, 1.0f);
    }
}

TEST_F(LevelHeaderTest, AGainDuringAnotherReplacesItAndADestroyedHeaderStopsListening) {
    DataManager::SetExp(0);
    engine::GameObject* made = Build();
    DataManager::SetExp(60);  // two levels
    // Half a second in, the first animation is still filling level 1. The second gain must start
    // from the store's previous value, 60, so any frame showing level 1 or 2 would mean that the
    // old animation is still running.
    Run(0.5f);
    DataManager::SetExp(70);  // from 60: inside level 3 only
    const std::vector<Frame> frames = Record(1.5f);
    for (const Frame& f : frames)
        EXPECT_EQ(f.level, "3");
    EXPECT_EQ(frames.back().exp, "10 / 60");

    engine::Object::Destroy(made);
    Step();
    const std::size_t handlers = DataManager::OnExpChanged.HandlerCount();
    // A handler left behind would call into a destroyed header at the next experience change,
    // which the lines below then trigger.
    EXPECT_EQ(handlers, 0u);
    DataManager::SetExp(500);  // nobody there to animate
    Step();
}

// --- currency header and its icons

class VCHeaderTest : public HeadersTest {
  protected:
    engine::GameObject* Build() {
        engine::GameObject* made = BuildVCHeader(canvas->transform());
        header = made->GetComponent<VCHeader>();
        Step();  // Start shows the balances
        return made;
    }
    void Balances(std::int32_t cans, std::int32_t gold, std::int32_t free) {
        // Loads all three currencies, so the single-currency updates in the cases below find their
        // key; the store ignores updates for keys it does not hold.
        DataManager::SetUserVirtualCurrency({{"CA", cans}, {"GO", gold}, {"FG", free}});
    }
    std::string Cans() { return Text(header->gameObject(), "can_text"); }
    std::string Gold() { return Text(header->gameObject(), "gold_text"); }

    VCHeader* header = nullptr;
};

TEST_F(VCHeaderTest, FirstShowsTheBalancesAtOnceWithGoldAsOneSum) {
    Balances(10, 5, 3);
    Build();
    EXPECT_EQ(Cans(), "10");
    EXPECT_EQ(Gold(), "8");
    EXPECT_EQ(SoundManager::played().size(), 0u);
    EXPECT_TRUE(Icons().empty());
}

TEST_F(VCHeaderTest, ACanGainCountsUpWithTheJingleAndOneIconPerStartedTwoCans) {
    struct Case {
        std::int32_t gain;
        std::size_t icons;
    };
    // Icons are half the gain rounded up, at most six: 3 cans give 2 icons, and 20 would give 10
    // but stops at 6. Each round builds a fresh header after setting the balance back to 10, so
    // the reset itself plays nothing.
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{20, 6}, Case{1000, 6}}) {
        SCOPED_TRACE(c.gain);
        Balances(10, 0, 0);
        engine::GameObject* made = Build();
        SoundManager::ResetForTests();
        DataManager::SetUserVirtualCurrency("CA", 10 + c.gain);
        EXPECT_EQ(Icons().size(), c.icons);
        EXPECT_EQ(SoundManager::PlayCount(SoundType::can), 1);
        const SoundManager::PlayRecord& jingle = SoundManager::played().back();
        EXPECT_TRUE(jingle.exclusive);
        EXPECT_TRUE(jingle.loop);
        EXPECT_FLOAT_EQ(jingle.volume, 1.0f);
        EXPECT_TRUE(SoundManager::isPlaying(SoundType::can));
        EXPECT_EQ(SoundManager::PlayCount(SoundType::coin), 0);

        // Counted up over clamp(gain / 100, 0.5, 3) seconds, through the values between.
        const float seconds = std::clamp(static_cast<float>(c.gain) / 100.0f, 0.5f, 3.0f);
        Run(seconds * 0.5f);
        // Small gains are left out because there may be no whole number to see on the way: a gain
        // of 1 can only show 10 or 11.
        if (c.gain >= 20) {
            const int halfway = std::stoi(Cans());
            EXPECT_GT(halfway, 10);
            EXPECT_LT(halfway, 10 + c.gain);
        }
        Run(seconds * 0.5f + 3 * kFrame);  // a tween starts ticking in the frame after it is made
        EXPECT_EQ(Cans(), std::to_string(10 + c.gain));
        // The jingle loops, so it has to be stopped once the count is over; the short extra wait
        // gives it time to end. The icons may still be in flight then and are checked later.
        Run(0.2f);
        EXPECT_FALSE(SoundManager::isPlaying(SoundType::can));
        Run(0.5f);
        EXPECT_TRUE(Icons().empty());  // all landed
        engine::Object::Destroy(made);
        Step();
    }
}

TEST_F(VCHeaderTest, AGoldGainPlaysTheCoinAndSendsGoldIcons) {
    Balances(0, 100, 0);
    Build();
    DataManager::SetUserVirtualCurrency("FG", 6);
    EXPECT_EQ(SoundManager::PlayCount(SoundType::coin), 1);
    EXPECT_EQ(SoundManager::PlayCount(SoundType::can), 0);
    // Free gold counts as gold: 6 points give three icons. They leave one after another, so the
    // third carries a delay of two intervals.
    ASSERT_EQ(Icons().size(), 3u);
    EXPECT_EQ(Icons()[0]->gameObject()->name.rfind("IconGO", 0), 0u);
    EXPECT_FLOAT_EQ(Icons()[0]->posX, VCHeader::kGoldIconTarget.x);
    EXPECT_FLOAT_EQ(Icons()[2]->delay, 2 * VCHeader::kIconInterval);
    Run(0.6f);
    EXPECT_EQ(Gold(), "106");
    EXPECT_EQ(Cans(), "0");
}

TEST_F(VCHeaderTest, SpendingCountsDownWithoutSoundOrIcons) {
    Balances(100, 50, 0);
    Build();
    // All balances arrive in one load, and both texts count down from it. Partway through, the
    // cans must lie strictly between 40 and 100, which rules out a jump straight to the new value.
    DataManager::SetUserVirtualCurrency({{"CA", 40}, {"GO", 10}, {"FG", 0}});
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(SoundManager::PlayCount(SoundType::can), 0);
    EXPECT_EQ(SoundManager::PlayCount(SoundType::coin), 0);
    Run(0.3f);
    const int cans = std::stoi(Cans());
    EXPECT_LT(cans, 100);
    EXPECT_GT(cans, 40);
    Run(0.35f);
    EXPECT_EQ(Cans(), "40");
    EXPECT_EQ(Gold(), "10");
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::can));
}

TEST_F(VCHeaderTest, ANewBalanceMidCountGoesOnFromTheValueShown) {
    Balances(0, 0, 0);
    Build();
    DataManager::SetUserVirtualCurrency("CA", 300);  // 3 s
    Run(1.0f);
    const int shown = std::stoi(Cans());
    ASSERT_GT(shown, 0);
    // The count must carry on from the number on screen. Restarting from 0 or jumping to the
    // earlier goal of 300 would make the display disagree with what the player just saw.
    DataManager::SetUserVirtualCurrency("CA", 310);
    int last = shown;
    // Ninety frames are 3 s, the longest a count may take, so the new goal is reached within the
    // loop. Comparing each frame with the one before catches any dip.
    for (int i = 0; i < 90; ++i) {
        Step();
        const int now = std::stoi(Cans());
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_EQ(Cans(), "310");
}

TEST_F(VCHeaderTest, AnInactiveHeaderTakesTheBalanceAtOnceAndADestroyedOneStopsItsSounds) {
    Balances(10, 0, 0);
    engine::GameObject* made = Build();
    made->SetActive(false);
    DataManager::SetUserVirtualCurrency("CA", 50);
    // Read without stepping a frame, so the text must have been set directly in the change
    // handler.
    EXPECT_EQ(Cans(), "50");
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(SoundManager::PlayCount(SoundType::can), 0);

    made->SetActive(true);
    DataManager::SetUserVirtualCurrency("CA", 500);
    EXPECT_TRUE(SoundManager::isPlaying(SoundType::can));
    // Destroyed in the middle of a 3 s count. The end of the count, which would stop the looping
    // jingle, can no longer come, so the header's destruction has to stop it.
    engine::Object::Destroy(made);
    Step();
    EXPECT_FALSE(SoundManager::isPlaying(SoundType::can));
    EXPECT_EQ(DataManager::OnVCChanged.HandlerCount(), 0u);
}

class IconMoveTest : public HeadersTest {
  protected:
    // The icon's positions, frame by frame, while it lives.
    std::vector<engine::Vector3> Fly(float x, float y, float delay) {
        // Without this frame the canvas would not yet cover the screen, and the start and target
        // points would be worked out from the wrong area.
        Step();  // the canvas laid out over the screen, as it is long before any gain
        engine::GameObject* made = engine::Object::Instantiate(
            engine::Resources::Load<engine::Template>(VCHeader::kCanIcon), canvas->transform());
        auto* icon = made->GetComponent<IconMove>();
        icon->Init(x, y, delay);
        // Taken while the icon lives, since the icon is gone by the time the test compares its
        // path with this point.
        target = icon->HeaderPoint();
        engine::Ref<IconMove> alive(icon);
        std::vector<engine::Vector3> path;
        // Each position is read before the frame runs, so path[i] is the place after i frames and
        // path[0] is the start. The reference turns false once the icon is destroyed, which guards
        // the raw pointer; 60 frames bound the loop if it does not land.
        for (int i = 0; i < 60 && alive; ++i) {
            path.push_back(icon->transform()->position());
            Step();
        }
        EXPECT_FALSE(alive) << "the icon goes once it lands";
        return path;
    }

    engine::Vector3 target;
};

TEST_F(IconMoveTest, BurstsFromTheMiddleAfterItsDelayAndLandsOnTheHeaderInWholePixels) {
    ViewManager::TopBottomMargin = 68.0f;
    const std::vector<engine::Vector3> path = Fly(40.0f, -74.0f, 0.1f);
    // A y offset of -74 counts down from the top edge, and in portrait the margin lowers the
    // header further: 1334 - 74 - 68 = 1192.
    EXPECT_EQ(target, (engine::Vector3{40.0f, 1334.0f - 74.0f - 68.0f, 0.0f}));
    const engine::Vector3 centre{375.0f, 667.0f, 0.0f};
    // Waits at the centre through its delay, bursts at most 50 pixels each way in 0.15 s.
    EXPECT_EQ(path[0], centre);
    EXPECT_EQ(path[2], centre);
    // Seven frames are about 0.23 s, just before the burst ends at 0.25 s, so the icon is close to
    // its furthest point from the centre.
    const engine::Vector3 burst = path[7];
    EXPECT_LE(std::abs(burst.x - centre.x), 50.0f);
    EXPECT_LE(std::abs(burst.y - centre.y), 50.0f);
    // Then 0.7 s to the header, snapped to pixels, the last frame seen next to it.
    for (std::size_t i = 9; i < path.size(); ++i) {
        EXPECT_EQ(path[i].x, std::round(path[i].x));
        EXPECT_EQ(path[i].y, std::round(path[i].y));
    }
    // The phases add up to 0.95 s, or 28.5 frames, hence a tolerance of two frames. The landing
    // itself is not recorded, because the icon is destroyed in that step, so the last position
    // only has to be within 1.5 pixels of the target.
    EXPECT_NEAR(static_cast<float>(path.size()) * kFrame, 0.1f + 0.15f + 0.7f, 2 * kFrame);
    EXPECT_LE((path.back() - target).magnitude(), 1.5f);
}

TEST_F(IconMoveTest, OnItsSideTheHeaderIsShiftedRightByTheMargin) {
    engine::Screen::SetSize(1334, 750);
    ViewManager::isPortrait = false;
    ViewManager::TopBottomMargin = 68.0f;
    const std::vector<engine::Vector3> path = Fly(202.0f, -72.0f, 0.0f);
    // On its side the margin moves to the x axis, 202 + 68 = 270, and y loses only its own offset,
    // 750 - 72 = 678.
    EXPECT_EQ(target, (engine::Vector3{202.0f + 68.0f, 750.0f - 72.0f, 0.0f}));
    EXPECT_EQ(path[0], (engine::Vector3{667.0f, 375.0f, 0.0f}));
    EXPECT_LE((path.back() - target).magnitude(), 1.5f);
}

}  // namespace
}  // namespace zephurra
