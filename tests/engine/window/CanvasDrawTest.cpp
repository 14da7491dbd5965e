// The canvas drawn where its headless layout puts it: solid boxes read back at their layout
// corners, group alpha, clipping by RectMask2D, and nine-slice borders that keep their size.

#include <array>
#include <memory>
#include <vector>

#include "WindowFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiFactory.h"

namespace zephurra::test {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vector2;

constexpr int kWidth = 750;
constexpr int kHeight = 1334;

// Gives each test a window and a root canvas of the same pixel size. A test adds its elements,
// calls Frame() once, then compares pixels read through At() with the rectangles the layout
// reports.
class CanvasDrawTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A skip in the base set-up only returns from that function, so this one has to stop by
        // itself before it opens a window.
        if (IsSkipped())
            return;
        engine::Screen::SetSize(kWidth, kHeight);
        window = OpenWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr);
        canvas = engine::UiFactory::CreateCanvas("Canvas");
        // Half the screen's pixels: every canvas unit is two pixels.
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        // 750 x 1334 over 375 x 667 gives a scale of 2 on both axes, so the result does not depend
        // on which axis the scaler matches.
        scaler->referenceResolution = {kWidth / 2.0f, kHeight / 2.0f};
    }
    // Runs after a skipped or failed set-up as well; resetting an empty pointer does nothing.
    void TearDown() override { window.reset(); }

    engine::Image* Box(const char* name, engine::Transform* parent, Vector2 anchor,
                       Vector2 position, Vector2 size, Color color) {
        engine::Image* image = engine::UiFactory::CreateImage(name, parent, size, color);
        // The anchor serves as both anchor corners and as the pivot, so position is the offset
        // from a point of the parent to the same point of the box. With anchor {1, 1} and position
        // {-15, -25} the box's upper right corner lies 30 pixels left of and 50 below the
        // screen's, at (720, 1284).
        engine::UiFactory::Place(*engine::RectTransform::Of(*image), anchor, anchor, anchor,
                                 position, size);
        return image;
    }

    // Draws the current state and reads the pixel under a screen point.
    Color At(Vector2 screen) {
        // Reads what the last Draw left, so Frame() has to come first. The casts drop the fraction
        // of a pixel.
        return window->renderer().ReadPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    void Frame() {
        engine.Step(1 / 30.f);
        window->renderer().Draw();
    }

    // Declared before the window so that it is destroyed after it.
    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    engine::GameObject* canvas = nullptr;
};

TEST_F(CanvasDrawTest, SolidBoxesCoverExactlyTheirLayoutRectangles) {
    struct Case {
        const char* name;
        Vector2 anchor;
        Vector2 position;
        Vector2 size;
        Color color;
    };
    // The four boxes lie well apart, so a point just outside one of them shows the black
    // background and not a neighbour.
    const std::array<Case, 4> cases{{
        {"lowerLeft", {0, 0}, {20, 30}, {100, 60}, {1, 0, 0, 1}},
        {"upperRight", {1, 1}, {-15, -25}, {80, 120}, {0, 1, 0, 1}},
        {"centre", {0.5f, 0.5f}, {0, 0}, {60, 40}, {0, 0, 1, 1}},
        {"lowerRight", {1, 0}, {-40, 200}, {50, 50}, {1, 1, 0, 1}},
    }};
    std::vector<engine::Image*> boxes;
    for (const Case& c : cases)
        boxes.push_back(Box(c.name, canvas->transform(), c.anchor, c.position, c.size, c.color));
    Frame();
    EXPECT_EQ(window->renderer().stats().glErrors, 0) << window->renderer().stats().firstGlError;
    // One graphic for each box; the canvas itself adds none.
    EXPECT_EQ(window->renderer().stats().graphics, 4);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Rect r = engine::RectTransform::Of(*boxes[i])->worldRect();
        // A canvas unit is two screen pixels.
        EXPECT_NEAR(r.width, cases[i].size.x * 2, 0.01f);
        EXPECT_TRUE(ColorNear(At(r.center()), cases[i].color));
        // Samples sit 2 pixels inside and 3 outside the edges, which leaves room for rounding but
        // still catches a box that is shifted or scaled wrongly.
        const float in = 2, out = 3;
        for (const Vector2 corner :
             {Vector2{r.xMin() + in, r.yMin() + in}, Vector2{r.xMax() - in, r.yMax() - in},
              Vector2{r.xMin() + in, r.yMax() - in}, Vector2{r.xMax() - in, r.yMin() + in}})
            EXPECT_TRUE(ColorNear(At(corner), cases[i].color));
        for (const Vector2 outside :
             {Vector2{r.xMin() - out, r.center().y}, Vector2{r.xMax() + out, r.center().y},
              Vector2{r.center().x, r.yMin() - out}, Vector2{r.center().x, r.yMax() + out}})
            EXPECT_TRUE(ColorNear(At(outside), Color::black));
    }
}

TEST_F(CanvasDrawTest, GroupAlphaBlendsAndMaskClips) {
    engine::GameObject* group = engine::UiFactory::CreateElement("group", canvas->transform());
    group->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    engine::Image* faded =
        Box("faded", group->transform(), {0.5f, 0.5f}, {0, 0}, {80, 80}, Color::white);

    engine::GameObject* viewport =
        engine::UiFactory::CreateElement("viewport", canvas->transform());
    // In pixels the viewport spans 40 to 240 both ways. The content starts 10 units further in and
    // is 200 wide, so it spans x 60 to 460 and is cut at 240.
    engine::UiFactory::Place(*engine::RectTransform::Of(*viewport), {0, 0}, {0, 0}, {0, 0},
                             {20, 20}, {100, 100});
    viewport->AddComponent<engine::RectMask2D>();
    // Wider than the viewport: its right part lies outside the mask.
    engine::Image* content =
        Box("content", viewport->transform(), {0, 0}, {10, 10}, {200, 40}, {1, 0.5f, 0, 1});
    Frame();
    ASSERT_EQ(window->renderer().stats().glErrors, 0) << window->renderer().stats().firstGlError;

    // White at alpha 0.5 over black gives 0.5 in each channel; the box has no alpha of its own, so
    // the halving comes from the group.
    EXPECT_TRUE(ColorNear(At(engine::RectTransform::Of(*faded)->worldRect().center()),
                          {0.5f, 0.5f, 0.5f, 1}, 0.04f));
    const Rect mask = viewport->GetComponent<engine::RectMask2D>()->screenRect();
    // The layout rectangle is not shortened by the mask, which is why its right end can be used
    // below as a point that must stay black.
    const Rect inner = engine::RectTransform::Of(*content)->worldRect();
    const float y = inner.center().y;
    // With the mask's edge at 240, the samples are at x 237, inside both rectangles, then at 243
    // and 457, inside the content but outside the mask.
    EXPECT_TRUE(ColorNear(At({mask.xMax() - 3, y}), {1, 0.5f, 0, 1}));
    EXPECT_TRUE(ColorNear(At({mask.xMax() + 3, y}), Color::black));
    EXPECT_TRUE(ColorNear(At({inner.xMax() - 3, y}), Color::black));
}

TEST_F(CanvasDrawTest, NineSliceKeepsBordersAtTheirSize) {
    // A 32 x 32 panel: an 8-pixel red frame around green.
    auto texture = std::make_shared<engine::Texture>();
    texture->width = 32;
    texture->height = 32;
    texture->rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The frame is the same on all four sides, so the test does not depend on whether row
            // 0 is the top or the bottom.
            const bool frame = x < 8 || y < 8 || x >= 24 || y >= 24;
            // Four bytes per texel, rows packed without padding: texel (x, y) starts at (y * 32 +
            // x) * 4.
            std::uint8_t* p = &texture->rgba[static_cast<std::size_t>(y * 32 + x) * 4];
            p[0] = frame ? 255 : 0;
            p[1] = frame ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    // The sprite refers to its texture by this name, so the two strings must match.
    engine::Resources::Register<engine::Texture>("test/panel", texture);
    auto sprite = engine::Sprite::Create("panel", 32, 32, "test/panel");
    // Must equal the width of the painted frame, or the slices would cut through the red or take
    // in some green.
    sprite->border = {8, 8, 8, 8};

    engine::Image* sliced =
        Box("sliced", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {200, 100}, Color::white);
    sliced->sprite = sprite;
    sliced->type = engine::Image::Type::Sliced;
    engine::Image* stretched =
        Box("stretched", canvas->transform(), {0.5f, 0.5f}, {0, -200}, {200, 100}, Color::white);
    // The type is left at its default here, so the border has no effect and the whole texture is
    // scaled to the box.
    stretched->sprite = sprite;
    Frame();
    ASSERT_EQ(window->renderer().stats().glErrors, 0) << window->renderer().stats().firstGlError;

    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // Borders are 8 canvas units (16 pixels) however wide the panel is.
    const Rect s = engine::RectTransform::Of(*sliced)->worldRect();
    // The panel is 400 x 200 pixels. 6 pixels in is within the 16-pixel border, while 30 is past
    // it.
    EXPECT_TRUE(ColorNear(At({s.xMin() + 6, s.center().y}), red, 0.05f));
    EXPECT_TRUE(ColorNear(At({s.xMin() + 30, s.center().y}), green, 0.05f));
    EXPECT_TRUE(ColorNear(At(s.center()), green, 0.05f));
    EXPECT_TRUE(ColorNear(At({s.center().x, s.yMax() - 6}), red, 0.05f));
    // Stretched, the same place falls in the frame, which grew with the panel.
    const Rect t = engine::RectTransform::Of(*stretched)->worldRect();
    // 400 pixels over 32 texels is 12.5 each, so the 8-texel frame is 100 pixels wide here and 30
    // still falls in it.
    EXPECT_TRUE(ColorNear(At({t.xMin() + 30, t.center().y}), red, 0.05f));
}

}  // namespace
}  // namespace zephurra::test
