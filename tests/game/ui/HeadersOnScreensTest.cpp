// Where the screens put the progress headers: the home screen's currency and level headers in
// its top-left corner and the result screen's level header, each in both orientations and with
// the long-side margin, clear of every other widget; the currency icons land on the coins the
// header draws; and the headers show what the profile holds.

#include <string>
#include <vector>

#include "ViewsFixture.h"
#include "engine/core/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progression/LevelHeader.h"
#include "game/progression/VCHeader.h"
#include "game/ui/IconMove.h"

namespace zephurra::test {
namespace {

using engine::UiTest;

// Runs the real home and result screens with a fixed profile and measures the headers in world
// coordinates. Turn moves everything, so a rectangle taken with Box before it is out of date
// afterwards.
class HeadersOnScreensTest : public ViewsFixture {
  protected:
    // The profile is stored before Start, so the headers have it from their first frame. 65
    // experience reads as level 3 with 5 of 60 gained, so that level begins at 60. The gold text
    // adds GO and FG, 30 + 4 = 34, while the can text shows CA alone.
    void SetUp() override {
        DataManager::SetExp(65);
        DataManager::SetUserVirtualCurrency({{"CA", 120}, {"GO", 30}, {"FG", 4}});
        Start();
        Step(2);
    }
    // The margin and the screen size are static and outlive the test, so a landscape size or a
    // margin of 68 left here would carry over into the next one.
    ~HeadersOnScreensTest() override {
        ViewManager::TopBottomMargin = 0.0f;
        engine::Screen::SetSize(750, 1334);
    }

    engine::GameObject* Show(VIEW view, const char* name) {
        views->changeView(view);
        Step(2);
        return Under(name);
    }
    // The margin goes in before the size, so a layout started by the resize already reads it. The
    // event is then raised by hand because a margin change alone need not start a layout.
    void Turn(int width, int height, float margin) {
        ViewManager::TopBottomMargin = margin;
        engine::Screen::SetSize(width, height);
        Step(3);
        views->OnScreenRotation.Invoke();
        Step();
    }
    engine::Rect Box(engine::GameObject* root, const std::string& path) {
        return engine::RectTransform::Of(*UiTest::Find(root, path))->worldRect();
    }
    // The header lies on the screen and overlaps none of the others.
    void ExpectClear(engine::GameObject* root, const std::string& header,
                     const std::vector<std::string>& others) {
        const engine::Rect box = Box(root, header);
        // Built from the current screen size, so the same check serves both orientations after
        // Turn. A header that just touches the screen's edge still passes.
        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(engine::Screen::width()),
                                  static_cast<float>(engine::Screen::height())};
        EXPECT_GE(box.xMin(), screen.xMin()) << header;
        EXPECT_LE(box.xMax(), screen.xMax()) << header;
        EXPECT_GE(box.yMin(), screen.yMin()) << header;
        EXPECT_LE(box.yMax(), screen.yMax()) << header;
        for (const std::string& other : others)
            EXPECT_FALSE(box.Overlaps(Box(root, other))) << header << " over " << other;
    }
};

TEST_F(HeadersOnScreensTest, HomeShowsTheProfileInItsTopLeftCornerClearOfTheButtons) {
    engine::GameObject* home = Show(VIEW::HomeView, "HomeView");
    EXPECT_EQ(UiTest::GetText(home, "container/level_header/level_txt"), "3");
    EXPECT_EQ(UiTest::GetText(home, "container/level_header/exp_txt"), "5 / 60");
    EXPECT_EQ(UiTest::GetText(home, "container/vc_header/can_text"), "120");
    EXPECT_EQ(UiTest::GetText(home, "container/vc_header/gold_text"), "34");

    const std::vector<std::string> widgets = {
        "container/balloon",  "container/btn_login",   "container/btn_ranking",
        "container/btn_shop", "container/btn_friend",  "container/btn_customize",
        "container/btn_tv",   "container/btn_present", "container/btn_setting",
        "container/btn_news", "container/id"};
    struct Layout {
        int width;
        int height;
        float margin;
    };
    // Each orientation comes once without and once with a margin. The 68 belongs to the long side,
    // so it is taken from the top and bottom at 750x1480 and from the left and right at 1480x750.
    for (const Layout layout : {Layout{750, 1334, 0.0f}, Layout{1334, 750, 0.0f},
                                Layout{750, 1480, 68.0f}, Layout{1480, 750, 68.0f}}) {
        SCOPED_TRACE(std::to_string(layout.width) + "x" + std::to_string(layout.height));
        Turn(layout.width, layout.height, layout.margin);
        ExpectClear(home, "container/vc_header", widgets);
        ExpectClear(home, "container/level_header", widgets);
        EXPECT_FALSE(
            Box(home, "container/vc_header").Overlaps(Box(home, "container/level_header")));
        // The flying icons end on the coins the header draws.
        auto* icon = engine::GameObject::Create("probe")->AddComponent<IconMove>();
        engine::Transform* header = UiTest::Find(home, "container/vc_header")->transform();
        std::vector<engine::Vector2> coins;
        // Both coins are children called "icon", so a path cannot tell them apart. They are
        // collected in child order, the can's first and the gold's second, to match the targets
        // below.
        for (int i = 0; i < header->childCount(); ++i) {
            engine::GameObject* child = header->GetChild(i)->gameObject();
            if (child->name == "icon")
                coins.push_back(engine::RectTransform::Of(*child)->worldRect().center());
        }
        ASSERT_EQ(coins.size(), 2u);
        for (std::size_t i = 0; i < coins.size(); ++i) {
            const engine::Vector2 target =
                i == 0 ? VCHeader::kCanIconTarget : VCHeader::kGoldIconTarget;
            icon->posX = target.x;
            icon->posY = target.y;
            // No frame passes between setting the target and asking for the point, so the icon's
            // own flight plays no part. The point must hit the coin's centre within half a unit.
            const engine::Vector3 lands = icon->HeaderPoint();
            EXPECT_NEAR(lands.x, coins[i].x, 0.5f) << i;
            EXPECT_NEAR(lands.y, coins[i].y, 0.5f) << i;
        }
        engine::Object::Destroy(icon->gameObject());
    }
}

TEST_F(HeadersOnScreensTest, EveryBalanceFitsItsPillClearOfItsCoin) {
    engine::GameObject* home = Show(VIEW::HomeView, "HomeView");
    engine::Transform* header = UiTest::Find(home, "container/vc_header")->transform();
    std::vector<engine::Rect> coins;
    for (int i = 0; i < header->childCount(); ++i) {
        engine::GameObject* child = header->GetChild(i)->gameObject();
        if (child->name == "icon")
            coins.push_back(engine::RectTransform::Of(*child)->worldRect());
    }
    ASSERT_EQ(coins.size(), 2u);
    // Listed in the order of the coins, can then gold, so index i picks the text, pill and coin
    // that belong together.
    const std::pair<const char*, const char*> balances[] = {{"can_text", "can"},
                                                            {"gold_text", "gold"}};
    // Shown at once while the header is inactive, counted up otherwise: both end the same.
    for (const std::int32_t amount : {7, 4321, 98765, 123456, 2147483647}) {
        SCOPED_TRACE(amount);
        // Leaving FG out matters: the call replaces the earlier balances, so the gold text shows
        // the amount alone, without the 4 from SetUp.
        DataManager::SetUserVirtualCurrency({{"CA", amount}, {"GO", amount}});
        Run(3.5f);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto [textName, pillName] = balances[i];
            auto* text =
                UiTest::Find<engine::Text>(home, std::string("container/vc_header/") + textName);
            ASSERT_EQ(text->text, std::to_string(amount));
            const engine::Rect field = text->rectTransform()->worldRect();
            const engine::Rect pill = Box(home, std::string("container/vc_header/") + pillName);
            EXPECT_LE(text->preferredWidth(), field.width + 0.01f) << textName;
            EXPECT_FALSE(field.Overlaps(coins[i])) << textName;
            EXPECT_GE(field.xMin(), pill.xMin()) << textName;
            EXPECT_LE(field.xMax(), pill.xMax()) << textName;
            // Short balances keep the full size; only long ones shrink.
            if (amount < 10000) {
                // 7 and 4321 must keep the full size, while 123456 and 2147483647 must be smaller.
                // 98765 meets neither condition: it may shrink or not, as long as it fits.
                EXPECT_EQ(text->fontSize, VCHeader::kAmountFontSize) << textName;
            } else if (amount > 100000) {
                EXPECT_LT(text->fontSize, VCHeader::kAmountFontSize) << textName;
            }
        }
    }
}

TEST_F(HeadersOnScreensTest, TheResultLevelHeaderSitsTopLeftClearOfTheResultAndFollowsAGain) {
    engine::GameObject* result = Show(VIEW::ResultView, "ResultView");
    const std::vector<std::string> widgets = {"container/catFace",  "container/today",
                                              "container/txt",      "container/btn_continue",
                                              "container/btn_exit", "container/EmotionUI"};
    for (auto [width, height] : {std::pair{750, 1334}, std::pair{1334, 750}}) {
        Turn(width, height, 0.0f);
        ExpectClear(result, "container/level_header", widgets);
        const engine::Rect box = Box(result, "container/level_header");
        // y grows upwards, so the header's top edge lies 100 below the screen's: at 1234 for a
        // height of 1334, at 650 for 750.
        EXPECT_FLOAT_EQ(box.xMin(), 20.0f);
        EXPECT_FLOAT_EQ(box.yMax(), static_cast<float>(height) - 100.0f);
    }
    EXPECT_EQ(UiTest::GetText(result, "container/level_header/level_txt"), "3");

    // The experience answer raises the store's experience: the meter plays it.
    auto* header = UiTest::Find<LevelHeader>(result, "container/level_header");
    DataManager::SetExp(100);
    Step(3);
    // Three frames are too few for the meter to arrive, so its width must lie strictly between the
    // old 5/60 and the new 40/60. A meter that jumped would fail the upper bound.
    const float partway = header->rt->sizeDelta().x;
    EXPECT_GT(partway, 5.0f / 60.0f * LevelHeader::kMeterWidth);
    EXPECT_LT(partway, 40.0f / 60.0f * LevelHeader::kMeterWidth);
    // Going from 65 to 100 experience stays within level 3, which began at 60, so the meter ends
    // at 40 of 60 without a level-up.
    Run(1.0f);
    EXPECT_EQ(UiTest::GetText(result, "container/level_header/exp_txt"), "40 / 60");
    EXPECT_FLOAT_EQ(header->rt->sizeDelta().x, 40.0f / 60.0f * LevelHeader::kMeterWidth);
}

}  // namespace
}  // namespace zephurra::test
