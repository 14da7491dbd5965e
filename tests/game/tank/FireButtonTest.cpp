// The fire control driven like a person drives it: presses and releases at screen points
// through the event system, over a camera looking down on the ground.
#include <gtest/gtest.h>

#include "TankFixture.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/KeyboardDriving.h"
#include "engine/input/OnScreenStick.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace zephurra::test {
namespace {

using engine::Vector2;
using engine::Vector3;

// Builds a fire area as large as the screen, so a press at any screen point reaches the control.
// The camera hangs 10 units above the origin and looks straight down, which puts the world origin
// at the centre of the screen.
class FireButtonTest : public TankFixture {
  protected:
    void SetUp() override {
        engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        camera->transform()->SetPositionAndRotation({0, 10, 0},
                                                    engine::Quaternion::Euler(90, 0, 0));

        engine::GameObject* canvas = engine::UiFactory::CreateCanvas("BattleCanvas");
        const Vector2 screen{static_cast<float>(engine::Screen::width()),
                             static_cast<float>(engine::Screen::height())};
        engine::Image* area = engine::UiFactory::CreateImage("fire", canvas->transform(), screen);
        engine::Image* marker =
            engine::UiFactory::CreateImage("target", area->transform(), {64, 64});
        // The marker lies on top of the area and would otherwise take presses meant for it.
        marker->raycastTarget = false;
        button = area->gameObject()->AddComponent<FireButton>();

        engine::Image* pad = engine::UiFactory::CreateImage("stick", canvas->transform(), {1, 1});
        pad->raycastTarget = false;
        stick = pad->gameObject()->AddComponent<engine::OnScreenStick>();
        // Sets the centre of the attack zone; the auto-aim cases below press at or near this
        // point.
        stick->attackMarkerPosition = {1000, 200};

        events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        Step(2);
    }

    // A press, `frames` frames of holding, and the release.
    void Touch(Vector2 down, Vector2 up, int frames) {
        // The button has to read as held as soon as the press arrives, before a frame has passed.
        // No frame follows the release either, so callers see the state that the release itself
        // left behind.
        events->PointerDown(down);
        EXPECT_TRUE(engine::VirtualInput::GetButton("Fire"));
        Step(frames);
        events->PointerUp(up);
    }

    FireButton* button = nullptr;
    engine::OnScreenStick* stick = nullptr;
    engine::EventSystem* events = nullptr;
};

TEST_F(FireButtonTest, AReleaseIsAShotRequestOnlyWhenShortAndStill) {
    const Vector2 centre{640, 360};
    struct Case {
        const char* what;
        Vector2 down, up;
        int frames;
        bool tapped, autoAim;
    };
    // The cases bracket the limits. A move of 30 on both axes, about 42 in length, still counts as
    // still, while 40 on both, about 57, is a drag; 3 frames are short and 12 are too long. The
    // last case shows that the two flags are independent: auto-aim is set although the press
    // lasted too long to be a shot.
    const std::vector<Case> cases = {
        {"tap", centre, centre + Vector2{30, 30}, 3, true, false},
        {"held too long", centre, centre, 12, false, false},
        {"dragged", centre, centre + Vector2{40, 40}, 3, false, false},
        {"on the attack zone", {1010, 200}, {1000, 210}, 3, true, true},
        {"held on the attack zone", {1000, 200}, {1000, 200}, 15, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the opposite value, because the flag is static and one left by the previous
        // case could pass by chance.
        FireButton::isTapped = !c.tapped;
        Touch(c.down, c.up, c.frames);
        EXPECT_EQ(FireButton::isTapped, c.tapped);
        EXPECT_EQ(FireButton::isAutoAim, c.autoAim);
        EXPECT_FALSE(engine::VirtualInput::GetButton("Fire"));
        // The button stops being held at once, but its release is reported in the following frame.
        Step();
        EXPECT_TRUE(engine::VirtualInput::GetButtonUp("Fire"));
        if (c.tapped) {
            EXPECT_EQ(FireButton::hitTag, "Ground");
            const engine::Ray ray = engine::Camera::main()->ScreenPointToRay({c.up.x, c.up.y, 0});
            // Solves origin.y + t * direction.y = 0 for the ground at y = 0; straight down from a
            // height of 10, t is 10. The ray goes through the release point, not the press point,
            // and the two differ in the plain tap.
            const Vector3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
            EXPECT_NEAR(FireButton::hitPoint.x, ground.x, 1e-3f);
            EXPECT_NEAR(FireButton::hitPoint.y, 0.0f, 1e-3f);
            EXPECT_NEAR(FireButton::hitPoint.z, ground.z, 1e-3f);
        }
    }

    // Only auto-aim releases shoot when the control is told so.
    button->AutoAimOnly(true);
    // Short and still, so this would be a shot without the restriction.
    Touch(centre, centre, 2);
    EXPECT_FALSE(FireButton::isTapped);
    Touch({1000, 200}, {1000, 200}, 2);
    EXPECT_TRUE(FireButton::isTapped);
    // Lifted again so that the last check fails to shoot for want of ground, not because of this
    // setting.
    button->AutoAimOnly(false);

    // Nothing under the tap: no shot.
    engine::GameObject::Find("ground")->SetActive(false);
    Touch(centre, centre, 2);
    EXPECT_FALSE(FireButton::isTapped);
}

TEST_F(FireButtonTest, ATapOnATankAimsAtItsBodyAndTheDisabledControlLetsGo) {
    Tank* enemy = SpawnRemote(TankSpec(2).Team(1));
    ASSERT_NE(enemy, nullptr);
    Place(enemy, {2, 0.05f, 1});
    Step();
    // Taps a point 0.3 above the tank's position, so the ray meets its body before the ground.
    const Vector3 onScreen =
        engine::Camera::main()->WorldToScreenPoint(enemy->entityPosition() + Vector3{0, 0.3f, 0});
    Touch({onScreen.x, onScreen.y}, {onScreen.x, onScreen.y}, 2);
    ASSERT_TRUE(FireButton::isTapped);
    EXPECT_EQ(FireButton::hitTag, "TankEntity");
    // The target is the tank's own place, (2, 1) on the ground plane, and not the spot where the
    // slanted ray touches its surface.
    EXPECT_NEAR(FireButton::hitPoint.x, 2.0f, 1e-3f);
    EXPECT_NEAR(FireButton::hitPoint.z, 1.0f, 1e-3f);

    // The control is switched off in the middle of a press, with no release to follow. isTapped is
    // still true from the shot above, so the check proves that disabling clears it.
    events->PointerDown({640, 360});
    button->gameObject()->SetActive(false);
    EXPECT_FALSE(FireButton::isTapped);
    EXPECT_FALSE(engine::VirtualInput::GetButton("Fire"));
}

TEST_F(FireButtonTest, TheMarkerFollowsItsPointWhileItFades) {
    // The hit point is static, so the marker can be tested without a press.
    FireButton::hitPoint = {1, 0, 2};
    FireButton::ShowTarget();
    EXPECT_EQ(FireButton::targetPoint, FireButton::hitPoint);
    engine::Transform* marker = FireButton::marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->localScale(), (Vector3{1.25f, 1.25f, 1}));
    EXPECT_TRUE(FireButton::markerFollowing());
    Step();
    // The camera moves; the marker stays on the world point.
    engine::Camera::main()->transform()->SetPosition({1, 10, 0});
    Step();
    // The camera now shares x = 1 with the point, so a marker that kept its old screen position
    // would be off to the side.
    const Vector3 screen = engine::Camera::main()->WorldToScreenPoint({1, 0, 2});
    EXPECT_NEAR(marker->position().x, screen.x, 1e-2f);
    EXPECT_NEAR(marker->position().y, screen.y, 1e-2f);
    EXPECT_FLOAT_EQ(FireButton::markerImage()->color.a, 1.0f);
    // Outlasts the animation: the scale has gone from 1.25 to 1, the alpha from 1 to 0, and the
    // following has ended.
    StepSeconds(0.55f);
    EXPECT_EQ(marker->localScale(), Vector3::one);
    EXPECT_FLOAT_EQ(FireButton::markerImage()->color.a, 0.0f);
    EXPECT_FALSE(FireButton::markerFollowing());
}

TEST_F(FireButtonTest, SpaceOnTheKeyboardShootsAtTheNearestEnemyLikeTheAttackZone) {
    GoOnline();
    Tank* own = SpawnOwned(TankSpec(7));
    Tank* enemy = SpawnRemote(TankSpec(8).Team(1));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(enemy, nullptr);
    Place(own, {0, 0.05f, 0});
    Place(enemy, {1.5f, 0.05f, 2});
    Step(10);

    // Keys arrive in the input phase, as the window delivers them: held for one frame.
    engine::KeyboardDriving keys;
    int frame = 0;
    engine.AddFrameHook(engine::FramePhase::Input, [&] {
        // The key changes before Apply, so each change takes effect in its own frame: down in
        // frame 0, up in frame 1. The hook refers to the local keys and frame, so the engine must
        // not be stepped after this test body ends.
        if (frame == 0)
            engine::Input::PressKey(engine::KeyCode::Space);
        else if (frame == 1)
            engine::Input::ReleaseKey(engine::KeyCode::Space);
        keys.Apply();
        ++frame;
    });
    // A falling load value is the sign that a shot was really spent, not just requested.
    const float before = own->bulletLoadValue;
    ASSERT_TRUE(StepUntil([&] { return own->bulletLoadValue < before; }, 4));
    EXPECT_TRUE(FireButton::isAutoAim);
    // Aimed at the enemy's body, not straight ahead.
    EXPECT_NEAR(FireButton::hitPoint.x, 1.5f, 0.05f);
    EXPECT_NEAR(FireButton::hitPoint.z, 2.0f, 0.05f);
}

}  // namespace
}  // namespace zephurra::test
