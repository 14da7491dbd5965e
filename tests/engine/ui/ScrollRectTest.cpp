/*
 * Checks scrolling of a tall content inside a smaller viewport by direct calls, mouse wheel and
 * dragging. The content's anchored y is the distance scrolled down, from 0 at the top to 600 - 200
 * = 400 at the bottom, while the normalized position runs the other way, from 1 to 0. Pointer
 * tests use screen positions inside the viewport, which covers 100 to 300 on both axes.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::uitest {
namespace {

// A 200 x 200 viewport at (100, 100) with a 200 x 600 content pinned to its top: 400 units
// are hidden below at the start.
class ScrollRectTest : public CanvasFixture {
  protected:
    ScrollRectTest() {
        GameObject* view = Box("scroll", canvasObject->transform(), 100, 100, 200, 200);
        view->AddComponent<Image>();
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        GameObject* contentObject = UiFactory::CreateElement("content", view->transform());
        content = RectTransform::Of(*contentObject);
        // Stretched across the viewport's top edge with its pivot there, so a size delta of 0
        // gives the full width and an anchored y of 0 shows the top.
        UiFactory::Place(*content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 600});
        scroll->content = content;
        scroll->horizontal = false;
        // Keeps the content from moving by itself after a drag; the gliding test turns this back
        // on.
        scroll->inertia = false;
    }

    float y() { return content->anchoredPosition().y; }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, ScrollingIsClampedToTheContent) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    struct Step {
        Vector2 delta;
        float y;
        float normalized;
    };
    // Each step starts where the last one ended. The normalized value is 1 - y / 400, so 250 gives
    // 0.375.
    const Step steps[] = {
        {{0, 100}, 100, 0.75f}, {{0, 1000}, 400, 0},    {{0, -150}, 250, 0.375f},
        {{0, -1000}, 0, 1},     {{50, 10}, 10, 0.975f},
    };
    for (const Step& s : steps) {
        scroll->ScrollBy(s.delta);
        EXPECT_NEAR(y(), s.y, 1e-3f);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), s.normalized, 1e-4f);
    }
    // The horizontal axis is off: the content never moved sideways.
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContent) {
    int reports = 0;
    scroll->onValueChanged.Add([&](Vector2) { ++reports; });
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(y(), 200, 1e-3f);
    // Out of range, so it is clamped to 0, the bottom, and still reported to the listener.
    scroll->SetVerticalNormalizedPosition(-3);
    EXPECT_NEAR(y(), 400, 1e-3f);
    EXPECT_EQ(reports, 2);

    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->ScrollBy({0, 500});
    EXPECT_NEAR(y(), 900, 1e-3f);
}

TEST_F(ScrollRectTest, ShortContentStaysPutAndShrunkContentComesBack) {
    scroll->ScrollBy({0, 300});
    // The content is now shorter than the viewport, so there is nothing to scroll and the earlier
    // offset of 300 must go.
    content->SetSizeDelta({0, 100});
    engine.Step(1 / 30.f);
    EXPECT_NEAR(y(), 0, 1e-3f);
    scroll->ScrollBy({0, 50});
    EXPECT_NEAR(y(), 0, 1e-3f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, WheelScrollsWhereThePointerIs) {
    scroll->scrollSensitivity = 20;
    Button* row = UiFactory::CreateButton("row", content->transform(), {200, 50});
    (void)row;
    // One notch times the sensitivity of 20 moves the content by 20. Two notches back would give
    // -20, which is clamped to 0.
    events->Scroll({200, 200}, {0, -1});  // towards the user: further down the list
    EXPECT_NEAR(y(), 20, 1e-3f);
    events->Scroll({200, 200}, {0, 2});
    EXPECT_NEAR(y(), 0, 1e-3f);
    events->Scroll({50, 50}, {0, -1});  // outside the view
    EXPECT_NEAR(y(), 0, 1e-3f);
}

TEST_F(ScrollRectTest, DraggingARowScrollsAndCancelsItsClick) {
    Button* row = UiFactory::CreateButton("row", content->transform(), {200, 50});
    // Puts the row along the content's top edge, at y 250 to 300, under the press at 280.
    UiFactory::Place(*RectTransform::Of(*row->gameObject()), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0},
                     {0, 50});
    int clicks = 0;
    row->onClick.Add([&] { ++clicks; });

    events->PointerDown({200, 280});
    events->PointerMove({200, 295});  // past the threshold: the drag starts here
    EXPECT_NEAR(y(), 0, 1e-3f);
    // Movement counts from where the drag started, not from the press: 355 - 295 = 60.
    events->PointerMove({200, 355});
    EXPECT_NEAR(y(), 60, 1e-3f);
    EXPECT_FALSE(row->IsPressed());
    events->PointerUp({200, 355});
    EXPECT_EQ(clicks, 0);

    // Scrolled out of the viewport the row is clipped; back in view, a still press clicks it.
    EXPECT_FALSE(events->Click({200, 330}));
    // Scrolled by 60, the row lay at y 310 to 360, above the viewport's top at 300. This brings it
    // back under the click at 280.
    scroll->SetVerticalNormalizedPosition(1);
    events->Click({200, 280});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, ContentGlidesAfterADragAndStopsAtTheEnd) {
    scroll->inertia = true;
    events->PointerDown({200, 150});
    engine.Step(0.02f);
    // The steps between moves let time pass, so that the drag has a speed: 20 units in each 0.02
    // seconds.
    for (int i = 1; i <= 5; ++i) {
        events->PointerMove({200, 150.0f + 20.0f * static_cast<float>(i)});
        engine.Step(0.02f);
    }
    events->PointerUp({200, 250});
    const float released = y();
    EXPECT_GT(scroll->velocity().y, 0);
    engine.Step(0.02f);
    EXPECT_GT(y(), released);
    // Four seconds of frames, enough for the glide to come to rest; it must not run past the end
    // at 400.
    for (int i = 0; i < 200; ++i)
        engine.Step(0.02f);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    EXPECT_LE(y(), 400 + 1e-3f);
}

}  // namespace
}  // namespace engine::uitest
