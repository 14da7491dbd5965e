/*
 * Checks the factor that turns reference units into screen pixels, first as a pure calculation
 * over a table of cases and then on a live canvas. In the live test a Step applies the scaler to
 * the canvas, and the layout is read afterwards in both units and pixels. Sizes or factors of zero
 * fall back to 1.
 */
#include "engine/ui/CanvasScaler.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

namespace engine::uitest {
namespace {

using Mode = CanvasScaler::ScreenMatchMode;

struct ScaleCase {
    const char* name;
    Vector2 screen, reference;
    Mode mode;
    float match;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase. Without it, failures would print the raw bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaleWithScreenSize : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleWithScreenSize, GivesTheFactor) {
    const ScaleCase& c = GetParam();
    EXPECT_NEAR(CanvasScaler::ScaleWithScreenSize(c.screen, c.reference, c.mode, c.match),
                c.expected, 1e-4f);
}

// The square cases have ratios 1000 / 500 = 2 and 1000 / 250 = 4. Half-way gives sqrt(2 * 4) =
// 2.828427, a match of 3 is held to 1 and gives 4, Expand takes the smaller ratio and Shrink the
// larger. The names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleWithScreenSize,
    ::testing::Values(
        // Portrait phone against the 750 x 1334 design.
        ScaleCase{"phoneMatchWidth", {1080, 1920}, {750, 1334}, Mode::MatchWidthOrHeight, 0, 1.44f},
        ScaleCase{"phoneMatchHeight",
                  {1080, 1920},
                  {750, 1334},
                  Mode::MatchWidthOrHeight,
                  1,
                  1920.0f / 1334.0f},
        // Halfway is the geometric mean of the two ratios.
        ScaleCase{"phoneHalfway",
                  {1080, 1920},
                  {750, 1334},
                  Mode::MatchWidthOrHeight,
                  0.5f,
                  std::sqrt(1.44f * 1920.0f / 1334.0f)},
        ScaleCase{"tabletMatchHeight",
                  {1536, 2048},
                  {750, 1334},
                  Mode::MatchWidthOrHeight,
                  1,
                  2048.0f / 1334.0f},
        ScaleCase{
            "landscapeMatchHeight", {2436, 1125}, {1334, 750}, Mode::MatchWidthOrHeight, 1, 1.5f},
        ScaleCase{"landscapeMatchWidth",
                  {2436, 1125},
                  {1334, 750},
                  Mode::MatchWidthOrHeight,
                  0,
                  2436.0f / 1334.0f},
        ScaleCase{
            "squareHalfway", {1000, 1000}, {500, 250}, Mode::MatchWidthOrHeight, 0.5f, 2.828427f},
        ScaleCase{"matchClampedAboveOne", {1000, 1000}, {500, 250}, Mode::MatchWidthOrHeight, 3, 4},
        ScaleCase{"expandFitsTheReference", {1000, 1000}, {500, 250}, Mode::Expand, 0, 2},
        ScaleCase{"shrinkFillsTheScreen", {1000, 1000}, {500, 250}, Mode::Shrink, 0, 4},
        ScaleCase{"degenerateScreen", {0, 600}, {800, 600}, Mode::MatchWidthOrHeight, 0, 1},
        ScaleCase{"degenerateReference", {800, 600}, {0, 0}, Mode::Expand, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScaler, ConstantPixelSizeUsesItsFactorAndRefusesNonsense) {
    Engine engine;
    auto* scaler = GameObject::Create("c")->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2.5f;
    EXPECT_FLOAT_EQ(scaler->ScaleFactorFor({100, 100}), 2.5f);
    // A factor of zero would shrink the canvas to nothing, so 1 is used instead.
    scaler->scaleFactor = 0;
    EXPECT_FLOAT_EQ(scaler->ScaleFactorFor({100, 100}), 1);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ScaledCanvas : public CanvasFixture {};

TEST_F(ScaledCanvas, SpansTheScreenInReferenceUnits) {
    Screen::SetSize(1080, 1920);
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {750, 1334};
    scaler->matchWidthOrHeight = 0;
    GameObject* full = UiFactory::CreateElement("full", canvasObject->transform());
    UiFactory::Stretch(*RectTransform::Of(*full));
    GameObject* badge = UiFactory::CreateElement("badge", canvasObject->transform());
    // Anchors and pivot all sit at the upper-left corner, so the position is an offset from there
    // and a negative y goes down.
    UiFactory::Place(*RectTransform::Of(*badge), {0, 1}, {0, 1}, {0, 1}, {20, -100}, {100, 50});

    engine.Step(1 / 30.f);

    EXPECT_FLOAT_EQ(canvas->scaleFactor, 1.44f);
    const Rect canvasRect = RectTransform::Of(*canvasObject)->rect();
    EXPECT_NEAR(canvasRect.width, 750, 1e-3f);
    // With the width matched, the height follows from the screen: 1920 / 1.44 is about 1333.3
    // units, not the 1334 of the reference.
    EXPECT_NEAR(canvasRect.height, 1920 / 1.44f, 1e-3f);
    ExpectRect(RectTransform::Of(*full)->worldRect(), {0, 0, 1080, 1920}, 1e-2f);
    // Screen pixels: 20 units in is 28.8 px, 100 down from the top is 144 px.
    ExpectRect(RectTransform::Of(*badge)->worldRect(), {28.8f, 1920 - 144 - 72, 144, 72}, 1e-2f);
    // The Transform itself is current after the frame (drawing reads it).
    EXPECT_NEAR(badge->transform()->position().x, 28.8f, 1e-2f);

    // A turn to landscape is picked up on the next frame.
    Screen::SetSize(1920, 1080);
    engine.Step(1 / 30.f);
    // The width still decides after the turn: 1920 / 750 = 2.56.
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 1920.0f / 750.0f);
    ExpectRect(RectTransform::Of(*full)->worldRect(), {0, 0, 1920, 1080}, 1e-2f);
}

}  // namespace
}  // namespace engine::uitest
