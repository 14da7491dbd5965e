// The two pop-ups of the result screen: the level-up reward and the rank change. Each shows
// what it was given, closes on its button or the back key, and runs its callback once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTest.h"
#include "game/common/LanguageHelper.h"
#include "game/common/SoundManager.h"
#include "game/progression/LevelUpDialog.h"
#include "game/storage/LocalDataManager.h"
#include "game/ui/RankDialog.h"
#include "platform/MemorySaveStore.h"

namespace zephurra {
namespace {

using engine::UiTest;

// Opens the dialogs on a bare canvas, without the result screen around them. The engine member is
// built before the constructor body runs, so it exists when the templates are registered and the
// canvas is made. The closed counter adds up the callback runs of all dialogs in a test.
class ResultViewDialogsTest : public testing::Test {
  protected:
    ResultViewDialogsTest() {
        LocalDataManager::AttachStore(std::make_shared<platform::MemorySaveStore>());
        LocalDataManager::language("en");
        SoundManager::ResetForTests();
        engine::Resources::RegisterTemplate(LevelUpDialog::kTemplate, LevelUpDialog::BuildTemplate);
        engine::Resources::RegisterTemplate(RankDialog::kTemplate, RankDialog::BuildTemplate);
        canvas = engine::UiFactory::CreateCanvas("Canvas");
    }

    // Loads the registered template, puts a copy under the canvas and returns its Dialog
    // component. Null means that no copy was made or that it lacks that component.
    template <typename Dialog>
    Dialog* Open(const char* resource) {
        engine::GameObject* object = engine::Object::Instantiate(
            engine::Resources::Load<engine::Template>(resource), canvas->transform());
        return object != nullptr ? object->GetComponent<Dialog>() : nullptr;
    }

    engine::Engine engine;
    engine::GameObject* canvas = nullptr;
    int closed = 0;
};

TEST_F(ResultViewDialogsTest, LevelUpShowsTheRewardWithItsCurrencyAndClosesOnItsButton) {
    LevelUpDialog* dialog = Open<LevelUpDialog>(LevelUpDialog::kTemplate);
    ASSERT_NE(dialog, nullptr);
    const auto cans = engine::Sprite::Create("iconCA", 64, 64);
    const auto gold = engine::Sprite::Create("iconGO", 64, 64);
    // The order counts: Init picks the first sprite for "CA" and the second for "GO".
    dialog->currenySprites = {cans, gold};
    engine::GameObject* root = dialog->gameObject();
    auto* icon = UiTest::Find<engine::Image>(root, "container/bg/icon");

    dialog->Init("50", "GO", [this] { ++closed; });
    EXPECT_EQ(UiTest::GetText(root, "container/bg/reward"), "50");
    EXPECT_EQ(UiTest::GetText(root, "container/bg/text2"), "Reward");
    EXPECT_EQ(icon->sprite, gold);
    EXPECT_EQ(SoundManager::PlayCount(SoundType::levelup), 1);
    EXPECT_EQ(LevelUpDialog::current(), dialog);
    // A second Init on the open dialog replaces both the icon and the callback. The press below
    // therefore brings closed to 1, not 2.
    dialog->Init("7", "CA", [this] { ++closed; });
    EXPECT_EQ(icon->sprite, cans);

    // The reference turns false once the dialog is destroyed, which is complete after the next
    // frame. The callback has already run at the press and does not run again on destruction.
    engine::Ref<LevelUpDialog> alive(dialog);
    ASSERT_TRUE(UiTest::PressButton(root, "container/btn_yes"));
    EXPECT_EQ(closed, 1);
    engine.Step(1.0f / 30.0f);
    EXPECT_FALSE(alive);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(LevelUpDialog::hide());
}

TEST_F(ResultViewDialogsTest, LevelUpSpeaksThePlayersLanguageOnly) {
    LocalDataManager::language("ja");
    LevelUpDialog* dialog = Open<LevelUpDialog>(LevelUpDialog::kTemplate);
    ASSERT_NE(dialog, nullptr);
    dialog->Init("50", "GO", [] {});
    // Every text is the table's, the amount, or the "OK" both languages share.
    std::vector<std::string> texts;
    // The true takes in inactive objects as well, so a hidden text in another language would be
    // found. Sorting makes the comparison independent of the order of the children.
    for (engine::Text* text : dialog->gameObject()->GetComponentsInChildren<engine::Text>(true))
        texts.push_back(text->text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"50", "OK", "報酬"}));
}

TEST_F(ResultViewDialogsTest, TheBackKeyClosesEachDialogOnceAndRunsItsCallbackOnce) {
    LevelUpDialog* levelUp = Open<LevelUpDialog>(LevelUpDialog::kTemplate);
    levelUp->Init("50", "GO", [this] { ++closed; });
    EXPECT_TRUE(LevelUpDialog::hide());
    // The second call comes before any frame has passed, so a dialog must stop being the current
    // one at the moment it closes, not when it is destroyed.
    EXPECT_FALSE(LevelUpDialog::hide());
    engine.Step(1.0f / 30.0f);
    EXPECT_EQ(closed, 1);

    RankDialog* rank = Open<RankDialog>(RankDialog::kTemplate);
    rank->Init(true, "C", [this] { ++closed; });
    EXPECT_TRUE(RankDialog::hide());
    EXPECT_FALSE(RankDialog::hide());
    engine.Step(1.0f / 30.0f);
    // One more than after the level-up dialog: each of the two callbacks ran once, and the frame
    // before the check gave a late second run the chance to show.
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(RankDialog::current(), nullptr);
}

TEST_F(ResultViewDialogsTest, RankDialogAnnouncesARiseOrADrop) {
    struct Case {
        bool isUp;
        const char* shown;
        const char* hidden;
        TextType title;
        SoundType sound;
    };
    for (const Case& c : {Case{true, "container/bg/uptext", "container/bg/downtext",
                               TextType::TitleRankUp, SoundType::levelup},
                          Case{false, "container/bg/downtext", "container/bg/uptext",
                               TextType::TitleRankDown, SoundType::down}}) {
        SCOPED_TRACE(c.isUp ? "rise" : "drop");
        // Both rounds expect counts of exactly 1, so the sounds of the rise must not carry over
        // into the drop.
        SoundManager::ResetForTests();
        RankDialog* dialog = Open<RankDialog>(RankDialog::kTemplate);
        ASSERT_NE(dialog, nullptr);
        engine::GameObject* root = dialog->gameObject();
        dialog->Init(c.isUp, "B-", [this] { ++closed; });
        EXPECT_TRUE(UiTest::IsShown(root, c.shown));
        EXPECT_FALSE(UiTest::IsShown(root, c.hidden));
        EXPECT_EQ(UiTest::GetText(root, c.shown), LanguageHelper::GetText(c.title) + "\nB-");
        EXPECT_EQ(UiTest::IsShown(root, "container/bg/effect"), c.isUp);
        EXPECT_EQ(SoundManager::PlayCount(c.sound), 1);

        // The counter is not reset between rounds, so the press is measured against the value
        // before it: 0 to 1 for the rise, 1 to 2 for the drop.
        const int before = closed;
        ASSERT_TRUE(UiTest::PressButton(root, "container/btn_yes"));
        EXPECT_EQ(SoundManager::PlayCount(SoundType::click), 1);
        engine.Step(1.0f / 30.0f);
        EXPECT_EQ(closed, before + 1);
    }
}

}  // namespace
}  // namespace zephurra
