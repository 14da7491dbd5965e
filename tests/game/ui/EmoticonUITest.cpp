// The emoticon and chat panel of the battle view.
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "game/ui/EmoticonUI.h"

namespace zephurra::test {
namespace {

using engine::UiTest;

// Tests the panel inside a whole battle view, so that pressing its buttons and hiding the view
// take the same route as in play.
class EmoticonUITest : public HudFixture {
  protected:
    void SetUp() override {
        // Set before the view is shown, because events are dropped while analytics is unavailable.
        AnalyticsManager::available = true;
        view = ShowView();
        panel = UiTest::Find(view->gameObject(), "container/EmotionUI");
        emoticons = panel->GetComponent<EmoticonUI>();
    }

    // Needs at least one logged event, so it is called only after a press that logs.
    const AnalyticsManager::Event& LastEvent() const { return AnalyticsManager::events().back(); }

    GameView* view = nullptr;
    engine::GameObject* panel = nullptr;
    EmoticonUI* emoticons = nullptr;
};

TEST_F(EmoticonUITest, OpenShowsTheWindowAndLogsTheView) {
    EXPECT_FALSE(UiTest::IsShown(panel, "window"));
    ASSERT_TRUE(UiTest::PressButton(panel, "openBtn"));
    EXPECT_TRUE(UiTest::IsShown(panel, "window"));
    // The window and its open button take turns: opening hides the button and closing brings it
    // back.
    EXPECT_FALSE(UiTest::IsShown(panel, "openBtn"));
    EXPECT_EQ(LastEvent().name, "TapEmotionOpen");
    EXPECT_EQ(LastEvent().strings.at("view"), "GameView");
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 1);

    ASSERT_TRUE(UiTest::PressButton(panel, "window/closeBtn"));
    EXPECT_FALSE(UiTest::IsShown(panel, "window"));
    EXPECT_TRUE(UiTest::IsShown(panel, "openBtn"));
    // The count runs on from the opening press, so closing added exactly one click.
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 2);
}

TEST_F(EmoticonUITest, AnEmoticonButtonSendsItsNumberAndCloses) {
    ASSERT_TRUE(UiTest::PressButton(panel, "openBtn"));
    ASSERT_TRUE(UiTest::PressButton(panel, "window/btn3"));
    EXPECT_FALSE(UiTest::IsShown(panel, "window"));
    EXPECT_TRUE(UiTest::IsShown(panel, "openBtn"));
    EXPECT_EQ(LastEvent().name, "TapEmotion");
    // The number comes from the button pressed, btn3, and is logged as text.
    EXPECT_EQ(LastEvent().strings.at("emotion"), "3");
}

TEST_F(EmoticonUITest, ChatOpensAKeyboardThatIsForgottenWhenDoneOrClosedWithThePanel) {
    ASSERT_TRUE(UiTest::PressButton(panel, "chatBtn"));
    EXPECT_EQ(LastEvent().name, "TapChat");
    ASSERT_NE(emoticons->keyboard, nullptr);
    EXPECT_TRUE(emoticons->keyboard->text.empty());
    // Marks the typing as finished by hand. The panel notices this on its next frame, hence the
    // step.
    emoticons->keyboard->done = true;
    engine.Step(1.0f / 30.0f);
    EXPECT_EQ(emoticons->keyboard, nullptr);

    ASSERT_TRUE(UiTest::PressButton(panel, "chatBtn"));
    // A shared copy keeps the keyboard alive after the panel lets go of it, so its state can still
    // be read.
    const std::shared_ptr<EmoticonUI::Keyboard> open = emoticons->keyboard;
    // Hiding the parent view is enough to close the keyboard, and it happens within the call,
    // without a frame.
    view->gameObject()->SetActive(false);
    EXPECT_FALSE(open->active);
    EXPECT_EQ(emoticons->keyboard, nullptr);
}

TEST_F(EmoticonUITest, NothingIsLoggedBeforeAnalyticsIsAvailable) {
    // Switched off after the view is up. An empty list also shows that showing the view logged
    // nothing.
    AnalyticsManager::available = false;
    ASSERT_TRUE(UiTest::PressButton(panel, "openBtn"));
    EXPECT_TRUE(AnalyticsManager::events().empty());
}

}  // namespace
}  // namespace zephurra::test
