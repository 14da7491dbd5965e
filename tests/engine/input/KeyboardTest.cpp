// Keys as the game reads them, and the desktop's keyboard driving beside the on-screen stick.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/KeyboardDriving.h"
#include "engine/input/OnScreenStick.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace engine {
namespace {

// Key edges become readable only at the next Step. A press and release between two Steps must
// therefore show as down and up together, with the key not held, or a quick tap would be lost. One
// more Step clears both edges.
TEST(Keyboard, ATapWithinOneFrameReadsAsOnePressAndOneRelease) {
    Engine engine;
    engine.Step(1 / 30.f);
    Input::PressKey(KeyCode::Escape);
    Input::ReleaseKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    engine.Step(1 / 30.f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    engine.Step(1 / 30.f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
}

// The first Step uses up the press edge, so the repeat must not raise a new one while the key
// still counts as held. ReleaseAllKeys then has to produce a normal release edge at the next Step,
// as if the key had been let go.
TEST(Keyboard, HeldKeysRepeatNothingAndLosingFocusReleasesThem) {
    Engine engine;
    Input::PressKey(KeyCode::W);
    engine.Step(1 / 30.f);
    Input::PressKey(KeyCode::W);  // a repeat of a held key is the same press
    engine.Step(1 / 30.f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::anyKey());
    Input::ReleaseAllKeys();
    engine.Step(1 / 30.f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_FALSE(Input::anyKey());
}

// Without an Engine a press is dropped rather than kept. Apply has no expectation of its own here:
// the test only needs it to return.
TEST(Keyboard, NoEngineReadsNothing) {
    Input::PressKey(KeyCode::Space);
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    KeyboardDriving().Apply();
}

// Sets up a 200 x 200 stick with its centre at (200, 200) beside the keyboard driver, so both can
// write the same two axes. The canvas update is forced because a test may send pointer events
// before any Step has run.
class KeyboardDrivingTest : public ::testing::Test {
  protected:
    KeyboardDrivingTest() {
        Screen::SetSize(800, 600);
        GameObject* canvas = UiFactory::CreateCanvas("Canvas");
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* pad = UiFactory::CreateElement("stick", canvas->transform(), {200, 200});
        UiFactory::Place(*RectTransform::Of(*pad), Vector2::zero, Vector2::zero, Vector2::zero,
                         {100, 100}, {200, 200});
        pad->AddComponent<Image>();
        stick = pad->AddComponent<OnScreenStick>();
        canvas->GetComponent<Canvas>()->ForceUpdate();
    }
    // Reads the shared axes rather than the stick's own value, so it shows whichever writer came
    // last.
    Vector2 axes() const {
        return {VirtualInput::GetAxis("Horizontal"), VirtualInput::GetAxis("Vertical")};
    }

    Engine engine;
    OnScreenStick* stick = nullptr;
    KeyboardDriving driving;
};

TEST_F(KeyboardDrivingTest, KeysThrowTheSticksAxesAndOppositeKeysCancel) {
    struct Case {
        KeyCode a;
        KeyCode b;
        Vector2 expected;
    };
    // S and D together point to (1, -1), which is scaled to length 1, so a diagonal is no faster
    // than a single key: 1 / sqrt(2) = 0.7071.
    const float d = 0.70710678f;
    for (const Case& c :
         {Case{KeyCode::W, KeyCode::None, {0, 1}}, Case{KeyCode::LeftArrow, KeyCode::None, {-1, 0}},
          Case{KeyCode::S, KeyCode::D, {d, -d}}, Case{KeyCode::A, KeyCode::D, {0, 0}},
          Case{KeyCode::UpArrow, KeyCode::DownArrow, {0, 0}}}) {
        Input::PressKey(c.a);
        Input::PressKey(c.b);
        // No Step runs in this loop, so Apply must see a held key at once, without waiting for the
        // edge that GetKeyDown reports.
        driving.Apply();
        EXPECT_NEAR(axes().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(axes().y, c.expected.y, 1e-4f);
        Input::ReleaseKey(c.a);
        Input::ReleaseKey(c.b);
        // Applying after the release puts the axes back to 0, so one case does not leak into the
        // next.
        driving.Apply();
    }
}

TEST_F(KeyboardDrivingTest, ThePressedStickWinsAndIdleKeysLeaveOtherWritersAlone) {
    Input::PressKey(KeyCode::D);
    driving.Apply();
    EXPECT_NEAR(axes().x, 1, 1e-4f);
    // A finger on the stick: the stick's throw stands while the key is still held.
    EventSystem::current()->PointerDown({200, 200});
    // 100 px above the centre is a full throw, (0, 1). If the D key won, x would read 1 instead.
    EventSystem::current()->PointerMove({200, 300});
    driving.Apply();
    EXPECT_NEAR(axes().x, 0, 1e-4f);
    EXPECT_NEAR(axes().y, 1, 1e-4f);
    EventSystem::current()->PointerUp({200, 300});
    Input::ReleaseKey(KeyCode::D);
    driving.Apply();
    // Nothing held: another writer (the autopilot) keeps what it writes.
    VirtualInput::SetAxis("Horizontal", 0.25f);
    driving.Apply();
    EXPECT_NEAR(axes().x, 0.25f, 1e-4f);
    // Letting go of the keys writes 0 once.
    Input::PressKey(KeyCode::A);
    // This overwrites the 0.25 with -1. After the release the axis reads 0, not the earlier
    // writer's value.
    driving.Apply();
    Input::ReleaseKey(KeyCode::A);
    driving.Apply();
    EXPECT_EQ(axes(), Vector2::zero);
}

// Apply turns the key's press and release into a button press and release. GetButton answers
// straight away, but GetButtonDown and GetButtonUp answer only after the following Step, so each
// Apply has to come before the Step whose result is checked.
TEST_F(KeyboardDrivingTest, SpaceHoldsAndReleasesFireInItsOwnFrame) {
    engine.Step(1 / 30.f);
    Input::PressKey(KeyCode::Space);
    driving.Apply();
    EXPECT_TRUE(VirtualInput::GetButton("Fire"));
    engine.Step(1 / 30.f);
    EXPECT_TRUE(VirtualInput::GetButtonDown("Fire"));
    driving.Apply();  // a later frame with the key still held presses nothing again
    Input::ReleaseKey(KeyCode::Space);
    driving.Apply();
    engine.Step(1 / 30.f);
    EXPECT_TRUE(VirtualInput::GetButtonUp("Fire"));
}

}  // namespace
}  // namespace engine
