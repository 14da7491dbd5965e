// The tank label: name, meters, food count, visibility, emoticon bubble, and following its
// tank on screen.
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/ui/UserUI.h"

namespace zephurra::test {
namespace {

using engine::UiTest;

// Each test gets a label built from the UserUI template under a canvas, plus a bare object that
// takes the place of the tank. SetUp does not call init, so tests that need a name or a target do
// so themselves.
class UserUITest : public HudFixture {
  protected:
    void SetUp() override {
        canvas = engine::UiFactory::CreateCanvas("Canvas");
        body = engine::GameObject::Create("body");
        body->transform()->SetPosition({2.0f, 0.0f, 3.0f});
        label = engine::Object::Instantiate(engine::Resources::Load<engine::Template>("UserUI"),
                                            canvas->transform());
        ui = label->GetComponent<UserUI>();
    }

    // The meters show their value as the x scale of the bar, so a reading is the filled fraction,
    // from 0 to 1.
    float ScaleX(std::string_view path) const {
        return UiTest::Find(label, path)->transform()->localScale().x;
    }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* body = nullptr;
    engine::GameObject* label = nullptr;
    UserUI* ui = nullptr;
};

TEST_F(UserUITest, InitNamesTheTankAndShowsTheAmmunitionMeterOnlyForThePlayer) {
    // The frame sprite is looked up by a name that ends in the last argument of init, here 4, so
    // it has to be registered before init runs for the player.
    engine::Resources::Register("texture/bulletMeterFrame4",
                                engine::Sprite::Create("bulletMeterFrame4", 240, 24));
    ui->init("", body->transform(), false, 4);
    EXPECT_EQ(UiTest::GetText(label, "NameText"), "No name");
    EXPECT_FALSE(UiTest::IsShown(label, "BulletMeterBG"));
    EXPECT_FALSE(UiTest::IsShown(label, "Food"));
    EXPECT_EQ(ui->offset, (engine::Vector3{0.0f, 0.9f, 0.0f}));

    // A second init on the same label must replace everything the first one set: the name, the
    // hidden meter and the offset, which goes from 0.9 to 1.0.
    ui->init("Ann", body->transform(), true, 4);
    EXPECT_EQ(UiTest::GetText(label, "NameText"), "Ann");
    EXPECT_TRUE(UiTest::IsShown(label, "BulletMeterBG"));
    const auto* frame = UiTest::Find<engine::Image>(label, "BulletMeterBG");
    ASSERT_NE(frame->sprite, nullptr);
    EXPECT_EQ(frame->sprite->name, "bulletMeterFrame4");
    EXPECT_EQ(ui->offset, (engine::Vector3{0.0f, 1.0f, 0.0f}));
}

TEST_F(UserUITest, FollowsItsTankThroughTheMainCamera) {
    engine::GameObject* eye = engine::GameObject::Create("Main Camera");
    // The tag marks this as the main camera. Position comes before LookAt, because the direction
    // is worked out from where the object stands.
    eye->tag = "MainCamera";
    eye->transform()->SetPosition({0.0f, 10.0f, -8.0f});
    eye->transform()->LookAt(engine::Vector3::zero);
    const engine::Camera* camera = eye->AddComponent<engine::Camera>();
    ui->init("Ann", body->transform(), false, 4);

    for (const engine::Vector3 at : {engine::Vector3{2.0f, 0.0f, 3.0f}, {-4.0f, 0.0f, 1.0f}}) {
        body->transform()->SetPosition(at);
        // The label is moved during the frame, not when the tank moves, so one step is needed
        // before comparing. Two positions show that it keeps following and was not just placed
        // once.
        engine.Step(1.0f / 30.0f);
        const engine::Vector3 expected = camera->WorldToScreenPoint(at + ui->offset);
        const engine::Vector3 placed = label->transform()->position();
        EXPECT_NEAR(placed.x, expected.x, 1e-3f);
        EXPECT_NEAR(placed.y, expected.y, 1e-3f);
    }
}

TEST_F(UserUITest, MetersScaleWithTheirValues) {
    // The first bar is 60 of 100. The second counts only complete shots of 25: 60 holds two of
    // them, 50 of 100, so it stands at 0.5.
    ui->updateBulletMeter(60.0f, 25.0f);
    EXPECT_FLOAT_EQ(ScaleX("BulletMeterBG/BulletMeter"), 0.6f);
    EXPECT_FLOAT_EQ(ScaleX("BulletMeterBG/BulletUnitMeter"), 0.5f);  // two whole shots

    const auto* life = UiTest::Find<engine::Image>(label, "LifeMeterBG/LifeMeter");
    // 900 of 1200 is 0.75. A drop in life also colours the bar at once, and the normal colour is
    // back within 0.4 seconds.
    ui->updateHPMeter(900.0f, 1200.0f);
    EXPECT_FLOAT_EQ(ScaleX("LifeMeterBG/LifeMeter"), 0.75f);
    EXPECT_EQ(life->color, UserUI::damagedColor);
    Run(0.4f);
    EXPECT_EQ(life->color, UserUI::lifeColor);

    // Regeneration raises the meter without the flash.
    ui->updateHPMeter(1200.0f, 1200.0f);
    EXPECT_FLOAT_EQ(ScaleX("LifeMeterBG/LifeMeter"), 1.0f);
    EXPECT_EQ(life->color, UserUI::lifeColor);
}

TEST_F(UserUITest, FoodCountShowsOnlyAboveZero) {
    ui->updateFood(3);
    EXPECT_TRUE(UiTest::IsShown(label, "Food"));
    EXPECT_EQ(UiTest::GetText(label, "Food"), "3");
    ui->updateFood(0);
    EXPECT_FALSE(UiTest::IsShown(label, "Food"));
}

TEST_F(UserUITest, AHiddenEnemyLabelGoesAndAHiddenTeammateLabelDims) {
    struct Case {
        bool isPlayerTeam;
        bool visible;
        bool shown;
        float alpha;
    };
    const auto* group = label->GetComponent<engine::CanvasGroup>();
    // The order matters: the first case switches the label off, so the second also proves that
    // UpdateVisible switches it on again, and the third that a dimmed label returns to full alpha.
    for (const Case& c : {Case{false, false, false, 1.0f}, Case{true, false, true, 0.5f},
                          Case{true, true, true, 1.0f}, Case{false, true, true, 1.0f}}) {
        // Gives each case its own number in a failure message, 2 for the team plus 1 for visible:
        // the hidden teammate is 2.
        SCOPED_TRACE(c.isPlayerTeam * 2 + c.visible);
        ui->UpdateVisible(c.isPlayerTeam, c.visible);
        EXPECT_EQ(label->activeSelf(), c.shown);
        // The alpha of a label that is switched off has no visible effect, so it is left
        // unchecked.
        if (c.shown) {
            EXPECT_FLOAT_EQ(group->alpha, c.alpha);
        }
    }
}

TEST_F(UserUITest, AnEmoticonPopsUpAndGoesAfterTwoSeconds) {
    // The bubble finds its sprite by the emoticon's number, so both sprites are registered before
    // they are shown.
    engine::Resources::Register("emoticon/emoticon2", engine::Sprite::Create("emoticon2", 64, 64));
    engine::Resources::Register("emoticon/emoticon3", engine::Sprite::Create("emoticon3", 64, 64));
    const auto* bubble = UiTest::Find<engine::Image>(label, "emotion");
    EXPECT_FALSE(UiTest::IsShown(label, "emotion"));

    ui->ShowEmotion(2);
    EXPECT_TRUE(UiTest::IsShown(label, "emotion"));
    EXPECT_EQ(bubble->sprite->name, "emoticon2");
    Run(1.5f);
    // A second one restarts the two seconds.
    ui->ShowEmotion(3);
    EXPECT_EQ(bubble->sprite->name, "emoticon3");
    // Now 2.5 seconds after the first emoticon but only 1 after the second: a timer left over from
    // the first would already have hidden the bubble. The next run reaches 2.1 seconds after the
    // second, when it must be gone.
    Run(1.0f);
    EXPECT_TRUE(UiTest::IsShown(label, "emotion"));
    EXPECT_FLOAT_EQ(bubble->transform()->localScale().x, 1.0f);
    Run(1.1f);
    EXPECT_FALSE(UiTest::IsShown(label, "emotion"));
}

}  // namespace
}  // namespace zephurra::test
