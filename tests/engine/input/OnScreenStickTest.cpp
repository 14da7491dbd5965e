/*
 * Drives an on-screen stick with pointer events and checks the axes it writes. Events enter
 * through the EventSystem, and the stick turns the pointer's offset from its origin, divided by
 * the radius and limited to length 1, into VirtualInput axes. The expected values follow from the
 * pad's place and the radius, so they must change together. The last tests cover the attack zone,
 * the tap limits and which stick counts as current.
 */
#include "engine/input/OnScreenStick.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace engine {
namespace {

// An 800 x 600 screen with a 200 x 200 stick whose lower-left corner is at (100, 100), so its
// centre is (200, 200); radius 100.
class StickTest : public ::testing::Test {
  protected:
    // No test here calls Step, so the canvas is updated by hand once the pad is complete and
    // before any pointer event arrives.
    StickTest() {
        Screen::SetSize(800, 600);
        canvas = UiFactory::CreateCanvas("Canvas");
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* pad = UiFactory::CreateElement("stick", canvas->transform(), {200, 200});
        UiFactory::Place(*RectTransform::Of(*pad), Vector2::zero, Vector2::zero, Vector2::zero,
                         {100, 100}, {200, 200});
        pad->AddComponent<Image>();
        stick = pad->AddComponent<OnScreenStick>();
        canvas->GetComponent<Canvas>()->ForceUpdate();
    }

    Vector2 axes() const {
        return {VirtualInput::GetAxis("Horizontal"), VirtualInput::GetAxis("Vertical")};
    }

    // Checks the shared axes and the stick's own value together, so the two cannot drift apart. It
    // reads the default axis names, so a test that renames an axis has to read it directly.
    void ExpectAxes(Vector2 expected) {
        EXPECT_NEAR(axes().x, expected.x, 1e-4f);
        EXPECT_NEAR(axes().y, expected.y, 1e-4f);
        EXPECT_NEAR(stick->value().x, expected.x, 1e-4f);
        EXPECT_NEAR(stick->value().y, expected.y, 1e-4f);
    }

    Engine engine;
    GameObject* canvas = nullptr;
    EventSystem* events = nullptr;
    OnScreenStick* stick = nullptr;
};

TEST_F(StickTest, FixedOriginDragWritesTheAxesWithinTheRadius) {
    // With a fixed origin the press itself already counts as a throw: 60 px right of the centre
    // over a radius of 100 gives 0.6.
    ASSERT_TRUE(events->PointerDown({260, 200}));
    EXPECT_TRUE(stick->pressed());
    EXPECT_EQ(stick->origin(), (Vector2{200, 200}));
    ExpectAxes({0.6f, 0});

    struct Step {
        Vector2 pointer;
        Vector2 axes;
    };
    // Offset (-70, -70) is 98.99 long, inside the radius, and stays at -0.7. Offset (-100, -100)
    // is 141.4 long, so it is scaled back to -0.7071 on each axis.
    const Step steps[] = {
        {{250, 200}, {0.5f, 0}},
        {{200, 400}, {0, 1}},  // beyond the radius: clamped to the circle
        {{130, 130}, {-0.7f, -0.7f}},
        {{100, 100}, {-0.70711f, -0.70711f}},
        {{500, 200}, {1, 0}},  // outside the element still drags
    };
    for (const Step& s : steps) {
        events->PointerMove(s.pointer);
        ExpectAxes(s.axes);
    }
    events->PointerUp({500, 200});
    EXPECT_FALSE(stick->pressed());
    ExpectAxes({0, 0});
}

TEST_F(StickTest, FreeOriginStartsWhereThePressLands) {
    // With a free origin the press point becomes the centre, so a press alone reads 0.
    stick->fixedOrigin = false;
    stick->radius = 50;
    stick->horizontalAxis = "MoveX";
    events->PointerDown({150, 250});
    EXPECT_EQ(stick->origin(), (Vector2{150, 250}));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("MoveX"), 0);
    // The offset (15, -20) over the radius 50 gives 0.3 and -0.4. Only the horizontal axis was
    // renamed, so "Horizontal" stays at 0.
    events->PointerMove({165, 230});
    EXPECT_NEAR(VirtualInput::GetAxis("MoveX"), 0.3f, 1e-4f);
    EXPECT_NEAR(VirtualInput::GetAxis("Vertical"), -0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0);
    events->PointerUp({165, 230});
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("MoveX"), 0);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0);
}

TEST_F(StickTest, OnlyThePressingPointerMovesItAndDisablingReleasesIt) {
    EXPECT_FALSE(events->PointerDown({600, 500}, 1));  // off the stick
    EXPECT_FALSE(stick->pressed());
    events->PointerDown({200, 200}, 0);
    // Pointer 0 owns the drag from here on; 80 px up gives 0.8.
    events->PointerMove({200, 280}, 0);
    ExpectAxes({0, 0.8f});
    // A second finger on the stick neither restarts nor moves it.
    events->PointerDown({150, 200}, 2);
    events->PointerMove({100, 200}, 2);
    ExpectAxes({0, 0.8f});
    // Lifting the second finger must not end the drag that pointer 0 still holds.
    events->PointerUp({100, 200}, 2);
    EXPECT_TRUE(stick->pressed());
    ExpectAxes({0, 0.8f});

    // Disabling in the middle of a drag has to zero the axes itself, since no PointerUp follows to
    // do it.
    stick->SetEnabled(false);
    EXPECT_FALSE(stick->pressed());
    ExpectAxes({0, 0});
}

TEST_F(StickTest, AttackZoneAndTapLimits) {
    stick->attackMarkerPosition = {600, 300};
    struct Case {
        Vector2 point;
        bool hit;
    };
    // The zone is a circle of 100 px around the marker with the edge left out: 99 px hits and 100
    // px misses. On the diagonal, (70, 70) is 98.99 px away and (71, 71) is 100.4 px.
    const Case cases[] = {
        {{600, 300}, true}, {{699, 300}, true},  {{700, 300}, false},
        {{670, 370}, true}, {{671, 371}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stick->IsOnAttackZone(c.point), c.hit) << c.point.x << ", " << c.point.y;
    // A hidden marker has no zone, so even its exact centre misses.
    stick->attackMarkerShown = false;
    EXPECT_FALSE(stick->IsOnAttackZone({600, 300}));

    // Both limits are strict: the distance must be below 50 px and the last argument below 0.4.
    // The last case fails on that argument alone, as the pointer did not move.
    EXPECT_TRUE(OnScreenStick::IsTap({0, 0}, {30, 40 - 0.01f}, 0.39f));
    EXPECT_FALSE(OnScreenStick::IsTap({0, 0}, {30, 40}, 0.1f));  // 50 px away
    EXPECT_FALSE(OnScreenStick::IsTap({0, 0}, {0, 0}, 0.4f));
}

// Turning off the newest stick hands the role back to the earlier one, so earlier sticks must be
// remembered. Deactivating the object and disabling the component both count, and with no stick
// left the result is null.
TEST_F(StickTest, CurrentIsTheLastEnabledStick) {
    EXPECT_EQ(OnScreenStick::current(), stick);
    auto* other = GameObject::Create("other")->AddComponent<OnScreenStick>();
    EXPECT_EQ(OnScreenStick::current(), other);
    other->gameObject()->SetActive(false);
    EXPECT_EQ(OnScreenStick::current(), stick);
    stick->SetEnabled(false);
    EXPECT_EQ(OnScreenStick::current(), nullptr);
}

}  // namespace
}  // namespace engine
