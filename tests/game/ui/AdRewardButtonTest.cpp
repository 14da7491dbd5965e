// The home screen's free-gold button: its label in the player's language while no video is
// ready, the cooldown counted down in its label until it opens again, and a tap that finds no
// video ending in the "unable to load" message.

#include <chrono>

#include "ViewsFixture.h"
#include "engine/ui/Button.h"
#include "game/common/Util.h"
#include "game/monetisation/AdManager.h"
#include "game/monetisation/AdRewardButton.h"

namespace zephurra::test {
namespace {

using engine::UiTest;
using Kind = ViewManager::Request::Kind;

// Runs the home screen on a clock the tests own: they move now_ and then step a frame, and the
// button works out its state from the new time.
class AdRewardButtonTest : public ViewsFixture {
  protected:
    void SetUp() override {
        // Installed before Start so that the first frames already use the test's clock. The lambda
        // reads now_ at each call, so later changes to it take effect.
        BackendManager::nowSource = [this] { return now_; };
        Start();
        Step(2);
    }

    // The frame after the view change lets the home view settle before it is looked up.
    engine::GameObject* Home() {
        views->changeView(VIEW::HomeView);
        Step();
        return Under("HomeView");
    }
    // The fallback text makes a missing label fail its comparison with a readable value.
    std::string Label(engine::GameObject* home) {
        return UiTest::GetText(home, "container/btn_tv/Text").value_or("<none>");
    }
    bool Open(engine::GameObject* home) {
        return UiTest::Find<engine::Button>(home, "container/btn_tv")->interactable;
    }
    std::uint64_t UnixNow() const { return Util::DateTimeToUnixTime(now_); }

    // A fixed moment, so the results do not depend on the day or hour of the run.
    DateTime now_ = CivilTime{2024, 6, 15, 12, 0, 0}.ToUtc();
};

TEST_F(AdRewardButtonTest, WithoutAVideoTheButtonIsClosedAndSaysLoadingInTheLanguage) {
    engine::GameObject* home = Home();
    EXPECT_EQ(Label(home), "Loading");
    EXPECT_FALSE(Open(home));

    // The label is translated again when the home view comes back, so the test leaves for another
    // view and returns.
    LocalDataManager::language("ja");
    views->changeView(VIEW::ModeView);
    Step();
    views->changeView(VIEW::HomeView);
    Step();
    EXPECT_EQ(Label(home), LanguageHelper::GetText(TextType::AdLoading));
    // The lookup above would also agree with a fallback in the wrong language, so the text itself
    // is compared too.
    EXPECT_EQ(Label(home), "準備中");
}

TEST_F(AdRewardButtonTest, TheCooldownCountsDownInTheLabelUntilAMinuteAfterTheNextClaimTime) {
    DataManager::NextAdRewardTime = UnixNow() + 3700;  // opens 3760 s from now
    engine::GameObject* home = Home();
    Step();
    EXPECT_FALSE(Open(home));
    // 3760 seconds are 3600 + 120 + 40, so the extra minute is already part of the countdown.
    EXPECT_EQ(Label(home), "01:02:40");

    now_ += std::chrono::seconds(3700);
    Step();
    // Exactly the extra minute is left, and the hours disappear from the label.
    EXPECT_EQ(Label(home), "01:00");
    now_ += std::chrono::milliseconds(59500);
    Step();
    // Half a second remains. It is cut to zero in the label, but the cooldown is not over until
    // the next step.
    EXPECT_EQ(Label(home), "00:00");
    now_ += std::chrono::seconds(1);
    Step();
    EXPECT_EQ(Label(home), "Loading");
}

TEST_F(AdRewardButtonTest, CountdownTextsShowMinutesAndSecondsUnderAnHour) {
    // Fractions are cut, not rounded, so 59.99 stays below a minute. Hours appear from 3600
    // seconds and do not wrap at a day: 90000 seconds show as 25 hours.
    const std::pair<double, const char*> cases[] = {
        {0.9, "00:00"},       {59.99, "00:59"},      {61.0, "01:01"},       {3599.5, "59:59"},
        {3600.0, "01:00:00"}, {86399.0, "23:59:59"}, {90000.0, "25:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(AdRewardButton::Countdown(seconds), text) << seconds;
}

TEST_F(AdRewardButtonTest, ATapWithoutAVideoAsksFirstThenSaysTheAdCouldNotLoad) {
    engine::GameObject::Create("AdManager")->AddComponent<AdManager>();
    engine::GameObject* home = Home();
    auto* button = UiTest::Find<AdRewardButton>(home, "container/btn_tv");
    ASSERT_NE(button, nullptr);
    button->OnClickAd();
    ASSERT_FALSE(views->requests().empty());
    // Copied, because answering adds more requests to the list and could move or outdate a
    // reference into it.
    const ViewManager::Request ask = views->requests().back();
    EXPECT_EQ(ask.kind, Kind::MessageDialog);
    EXPECT_EQ(ask.message, LanguageHelper::GetText(TextType::AdConfirm));
    EXPECT_EQ(Events("TapMainAd"), 1);

    // Counted beforehand, since starting up may already have shown and hidden the loading overlay;
    // only the difference matters.
    const int shown = Count(Kind::ShowLoading);
    const int hidden = Count(Kind::HideLoading);
    // Answering yes runs the whole failed attempt inside this call, so the checks below need no
    // frame in between.
    ask.callback(true);
    EXPECT_EQ(Count(Kind::ShowLoading), shown + 1);
    EXPECT_EQ(Count(Kind::HideLoading), hidden + 1);
    const ViewManager::Request& told = views->requests().back();
    EXPECT_EQ(told.kind, Kind::MessageDialog);
    EXPECT_EQ(told.message, "Unable to load ad.\nPlease try again later.");
    EXPECT_TRUE(told.yesOnly);
}

}  // namespace
}  // namespace zephurra::test
