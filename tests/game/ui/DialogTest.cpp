/*
 * Exercises the message and input dialogs through the view manager that opens them: their size,
 * buttons, back key and the answers they pass to the caller's callback. After a Show call
 * views->go holds the newest dialog, and tests press its buttons by path. The static hide
 * functions act as the back key and return whether they found a dialog of their own kind to close.
 * Answered message dialogs are destroyed with the next step, not at once, so a test can still
 * press their buttons in the same frame.
 */
#include "ViewsFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/MessageDialog.h"

namespace zephurra::test {
namespace {

using engine::UiTest;

class DialogTest : public ViewsFixture {
  protected:
    void SetUp() override { Start(false); }

    // The size is that of the container child, which holds the message and buttons, and not of the
    // dialog's root.
    engine::Vector2 FrameSize(engine::GameObject* dialog) {
        return engine::RectTransform::Of(*UiTest::Find(dialog, "container"))->sizeDelta();
    }
};

TEST_F(DialogTest, MessageDialogSizeFollowsItsTextBetweenOneLineAndTheCap) {
    views->ShowMessageDialog("One line.", nullptr, "OK", "", true);
    engine::GameObject* small = views->go.get();
    // The smallest frame: the height does not shrink further for a single line, and the width is
    // the same for long text.
    EXPECT_EQ(FrameSize(small), (engine::Vector2{600.0f, 338.0f}));

    std::string longText;
    // Forty lines with their own breaks need far more height than the cap of 600, so the second
    // frame stops there.
    for (int i = 0; i < 40; ++i)
        longText += "A long message that wraps over many lines.\n";
    views->ShowMessageDialog(longText, nullptr, "OK", "", true);
    EXPECT_EQ(FrameSize(views->go.get()), (engine::Vector2{600.0f, 600.0f}));
    // The first dialog was never answered, yet the newer one is now the current instance.
    EXPECT_EQ(MessageDialog::instance(), views->go->GetComponent<MessageDialog>());
}

TEST_F(DialogTest, MessageDialogButtonsAnswerOnceAndTheBackKeyAnswersTheMostRecent) {
    std::vector<bool> answers;
    views->ShowMessageDialog(
        "first", [&](bool yes) { answers.push_back(yes); }, "Yes", "No", false, true);
    // Taken now, because the next Show call puts another dialog into views->go.
    engine::GameObject* first = views->go.get();
    EXPECT_EQ(UiTest::GetText(first, "container/bg/message"), "first");
    EXPECT_EQ(UiTest::GetText(first, "container/btn_no/Text"), "No");
    EXPECT_FLOAT_EQ(first->GetComponent<engine::Image>()->color.a, 0.6901961f);
    views->ShowMessageDialog(
        "second", [&](bool yes) { answers.push_back(yes); }, "Close", "", true);
    engine::GameObject* second = views->go.get();
    // With yesOnly the No button is hidden and the Yes button moves to the middle.
    EXPECT_FALSE(UiTest::IsShown(second, "container/btn_no"));
    EXPECT_FLOAT_EQ(UiTest::Find(second, "container/btn_yes")->transform()->localPosition().x,
                    0.0f);

    // yesOnly: the back key says yes; a second press in the same frame finds nothing.
    EXPECT_TRUE(MessageDialog::hide());
    // The older dialog is still open and unanswered, but the back key does not fall through to it
    // in the same frame.
    EXPECT_FALSE(MessageDialog::hide());
    EXPECT_EQ(answers, (std::vector<bool>{true}));
    EXPECT_TRUE(UiTest::PressButton(first, "container/btn_no"));
    // The press itself succeeds because the button still exists until the next step; the unchanged
    // answers below show that it had no effect.
    EXPECT_TRUE(UiTest::PressButton(first, "container/btn_yes"));  // already answered
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 2);
    // The raw pointers cannot be tested once their objects are destroyed, while these references
    // turn false.
    const engine::Ref<engine::GameObject> firstRef(first);
    const engine::Ref<engine::GameObject> secondRef(second);
    Step();
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(secondRef);
}

TEST_F(DialogTest, MessageDialogTakesThePlaceOfTheLoadingOverlayAndInputDialogDoesNot) {
    views->ShowLoading(true);
    views->ShowInputDialog("type", nullptr, "OK", "", true);
    // The flag and the overlay object are checked separately, since one could change without the
    // other.
    EXPECT_TRUE(views->loadingShown());
    EXPECT_TRUE(UiTest::IsShown(engine::GameObject::Find("Canvas/Loading"), ""));
    views->ShowMessageDialog("news", nullptr, "OK", "", true);
    EXPECT_FALSE(views->loadingShown());
    EXPECT_FALSE(UiTest::IsShown(engine::GameObject::Find("Canvas/Loading"), ""));
}

TEST_F(DialogTest, InputDialogGivesTheTypedTextOrClosedToTheBackKey) {
    std::vector<std::pair<int, std::string>> answers;
    // The numbers recorded are 0 for yes, 1 for no and 2 for closed by the back key.
    const auto record = [&](int result, const std::string& text) {
        answers.emplace_back(result, text);
    };
    views->ShowInputDialog("password?", record, "Team", "Food", false);
    engine::GameObject* dialog = views->go.get();
    EXPECT_EQ(UiTest::GetText(dialog, "container/InputField/Placeholder"),
              LanguageHelper::GetText(TextType::Password));
    EXPECT_EQ(UiTest::GetText(dialog, "container/btn_no/Text"), "Food");
    ASSERT_TRUE(UiTest::EnterText(dialog, "container/InputField", "abc"));
    // No is an answer like yes here and hands over the typed text, which is why "abc" comes with a
    // 1.
    EXPECT_TRUE(UiTest::PressButton(dialog, "container/btn_no"));

    views->ShowInputDialog("again", record, "OK", "", true);
    ASSERT_TRUE(UiTest::EnterText(views->go.get(), "container/InputField", "typed"));
    // The message dialog's back key finds no dialog of its own; the input dialog closes.
    EXPECT_FALSE(MessageDialog::hide());
    // Even with yesOnly the back key gives "closed" and an empty text, so "typed" is dropped. A
    // message dialog would have answered yes.
    EXPECT_TRUE(InputDialog::hide());
    EXPECT_FALSE(InputDialog::hide());
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::string>>{{1, "abc"}, {2, ""}}));
}

TEST_F(DialogTest, AScriptedAnswerIsGivenByTheNextInputDialogOnItsFirstFrame) {
    // Queued before the dialog opens; the answer goes through the same callback as a typed one.
    InputDialog::scriptedAnswers.push_back({InputDialog::Yes, "secret"});
    std::vector<std::pair<int, std::string>> answers;
    views->ShowInputDialog(
        "password?", [&](int r, const std::string& t) { answers.emplace_back(r, t); }, "OK", "",
        true);
    // The callback has not run inside the Show call, so a caller can finish its own work before
    // the answer arrives.
    EXPECT_TRUE(answers.empty());
    Step();
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::string>>{{0, "secret"}}));
    // The answer is used up, so it cannot reach a later dialog.
    EXPECT_TRUE(InputDialog::scriptedAnswers.empty());
}

TEST_F(DialogTest, NoNetworkShowsTheUnableToConnectDialog) {
    EXPECT_TRUE(views->HasNetworkConnection());
    EXPECT_EQ(MessageDialog::instance(), nullptr);
    platform::Reachability::SetOverride(false);
    // The query has a side effect: without a connection it opens the dialog itself, while the call
    // above with a connection opened none.
    EXPECT_FALSE(views->HasNetworkConnection());
    ASSERT_NE(MessageDialog::instance(), nullptr);
    engine::GameObject* dialog = views->go.get();
    EXPECT_EQ(UiTest::GetText(dialog, "container/bg/message"),
              LanguageHelper::GetText(TextType::MessageUnableToConnect));
    EXPECT_EQ(UiTest::GetText(dialog, "container/btn_yes/Text"),
              LanguageHelper::GetText(TextType::Close));
    EXPECT_TRUE(MessageDialog::hide());
}

}  // namespace
}  // namespace zephurra::test
