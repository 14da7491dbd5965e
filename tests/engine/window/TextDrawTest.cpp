// Canvas text through FreeType: Japanese glyphs reach the atlas and the screen, <color> runs
// keep their colour, <size> runs their size, and texts measure with the real font.

#include <algorithm>
#include <memory>

#include "WindowFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HeadlessTextMeasurer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiFactory.h"
#include "engine/window/GlyphAtlas.h"

namespace zephurra::test {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vector2;

// Draws labels in a real 600 by 400 window and judges them by the pixels read back. A test places
// its labels, calls Frame() once, and only then counts, because stats and pixels describe the last
// drawn frame.
class TextDrawTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // GTEST_SKIP in the base returns from the base SetUp only, so this one has to stop by
        // itself or it would open a window without an X server.
        if (IsSkipped())
            return;
        engine::Screen::SetSize(600, 400);
        window = OpenWindow(600, 400);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->renderer().glyphAtlas(), nullptr) << "no font (fonts-noto-cjk)";
        canvas = engine::UiFactory::CreateCanvas("Canvas");
    }
    void TearDown() override { window.reset(); }

    // All labels get a 280 by 80 rectangle. Placed at y 300, 180 and 60 they stay 40 pixels apart,
    // so the ink of one is not counted for another.
    engine::Text* Label(const char* name, std::string text, int size, Vector2 position) {
        engine::Text* label = engine::UiFactory::CreateText(name, canvas->transform(),
                                                            std::move(text), size, {280, 80});
        engine::UiFactory::Place(*engine::RectTransform::Of(*label), {0, 0}, {0, 0}, {0, 0},
                                 position, {280, 80});
        return label;
    }

    // Pixels of the rectangle for which `match` holds, and the rows that hold any ink.
    struct Ink {
        int matching = 0;
        int inkedRows = 0;
    };
    // World coordinates serve directly as pixel coordinates, four bytes to a pixel: at width 600
    // the pixel (20, 300) starts at byte (300 * 600 + 20) * 4 = 720080. Nothing is clamped, so the
    // rectangle must lie inside the window.
    template <typename Match>
    Ink Count(const Rect& r, Match match) {
        const std::vector<std::uint8_t> pixels = window->renderer().ReadPixels();
        const int width = window->renderer().width();
        Ink ink;
        for (int y = static_cast<int>(r.yMin()); y < static_cast<int>(r.yMax()); ++y) {
            bool row = false;
            for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
                const std::uint8_t* p = &pixels[static_cast<std::size_t>(y * width + x) * 4];
                const Color c{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
                if (match(c))
                    ++ink.matching;
                // Ink is judged apart from `match`: pure red sums to 1.0 and counts, while a
                // background must sum to 0.6 or less for its rows to stay empty.
                row = row || c.r + c.g + c.b > 0.6f;
            }
            ink.inkedRows += row ? 1 : 0;
        }
        return ink;
    }

    void Frame() {
        engine.Step(1 / 30.f);
        window->renderer().Draw();
    }

    // Declared before the window, so it is built first and destroyed last.
    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    engine::GameObject* canvas = nullptr;
};

TEST_F(TextDrawTest, JapaneseTextProducesGlyphs) {
    engine::Text* text = Label("jp", "日本語のテキスト", 28, {20, 300});
    Frame();
    const engine::RenderStats& stats = window->renderer().stats();
    ASSERT_EQ(stats.glErrors, 0) << stats.firstGlError;
    // Eight characters, one glyph each.
    EXPECT_EQ(stats.glyphs, 8);
    EXPECT_GE(window->renderer().glyphAtlas()->inkedGlyphCount(), 8u);
    const Ink ink = Count(engine::RectTransform::Of(*text)->worldRect(),
                          [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; });
    // Eight wide glyphs at 28 pixels leave far more than a few hundred white pixels.
    EXPECT_GT(ink.matching, 400);
}

TEST_F(TextDrawTest, RichTextRunsKeepTheirColourAndSize) {
    engine::Text* colored = Label("colored", "<color=#ff0000>赤い</color>白い", 28, {20, 300});
    engine::Text* small = Label("small", "大", 16, {20, 180});
    engine::Text* large = Label("large", "<size=48>大</size>", 16, {20, 60});
    Frame();
    ASSERT_EQ(window->renderer().stats().glErrors, 0) << window->renderer().stats().firstGlError;

    const Rect c = engine::RectTransform::Of(*colored)->worldRect();
    const Ink red = Count(c, [](Color p) { return p.r > 0.8f && p.g < 0.2f && p.b < 0.2f; });
    const Ink white = Count(c, [](Color p) { return p.r > 0.8f && p.g > 0.8f && p.b > 0.8f; });
    // Both colours are sought in the same rectangle, so a label drawn in one colour throughout
    // fails one of the two checks.
    EXPECT_GT(red.matching, 100);
    EXPECT_GT(white.matching, 100);

    // Matches no pixel at all; these two counts are made for inkedRows alone.
    const auto any = [](Color) { return false; };
    const int smallRows = Count(engine::RectTransform::Of(*small)->worldRect(), any).inkedRows;
    const int largeRows = Count(engine::RectTransform::Of(*large)->worldRect(), any).inkedRows;
    EXPECT_GT(smallRows, 8);
    // 48 / 16 = 3, and the tolerance absorbs rounding to whole rows: 15 and 41 rows give 2.73. An
    // ignored size tag would give about 1.
    EXPECT_NEAR(static_cast<float>(largeRows) / smallRows, 3.0f, 0.6f);
}

TEST_F(TextDrawTest, TextsMeasureWithTheFontWhileTheWindowIsOpen) {
    engine::Text* text = Label("latin", "iiiiiiiiii", 20, {20, 300});
    const float headless = engine::HeadlessTextMeasurer::kNarrowAdvance * 20 * 10;
    // A narrow letter is much narrower than the headless average.
    EXPECT_LT(text->preferredWidth(), headless * 0.7f);
    // The same label is measured again, so a width kept from the time the window was open would
    // fail here.
    window.reset();
    EXPECT_NEAR(text->preferredWidth(), headless, 0.01f);
}

}  // namespace
}  // namespace zephurra::test
