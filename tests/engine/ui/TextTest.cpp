/*
 * Checks the sizes and line positions a Text works out from its string, using one size 20 label
 * per test whose fields are changed between queries. Later expectations therefore depend on the
 * settings made above them. In the first two tests the figures rest on an advance of 11 and a line
 * height of 24 at size 20, both doubled at size 40.
 */
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine::uitest {
namespace {

class TextTest : public CanvasFixture {
  protected:
    Text* Label(const std::string& text, float width, float height) {
        Text* label =
            UiFactory::CreateText("label", canvasObject->transform(), text, 20, {width, height});
        return label;
    }
};

TEST_F(TextTest, PreferredSizeHonoursTagsLinesAndWrapping) {
    Text* label = Label("<color=orange>Lv.</color> <size=40>12</size>\n日本", 1000, 100);
    // "Lv. " is 4 narrow, "12" 2 narrow at 40; the second line 2 wide.
    EXPECT_FLOAT_EQ(label->preferredWidth(), 4 * 11 + 2 * 22);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 48 + 24);

    // Wrapped to a narrow rectangle the height grows; the preferred width does not.
    label->rectTransform()->SetSizeDelta({50, 100});
    EXPECT_FLOAT_EQ(label->preferredWidth(), 88);
    // At width 50 "Lv. " takes 44, so "12", another 44, moves to a line of its own: 24, 48 and 24
    // make 96.
    EXPECT_FLOAT_EQ(label->preferredHeight(), 24 + 48 + 24);
    label->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    EXPECT_FLOAT_EQ(label->preferredHeight(), 72);

    // Without rich text the tags are characters like any other.
    label->supportRichText = false;
    label->text = "<b>";
    EXPECT_FLOAT_EQ(label->preferredWidth(), 33);
    EXPECT_EQ(label->plainText(), "<b>");
}

TEST_F(TextTest, LayoutAlignsAndTruncates) {
    Text* label = Label("abc\nd\ne", 100, 60);
    label->alignment = TextAnchor::MiddleRight;
    TextLayout lines = label->layout();
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines.lines[0].x, 67);
    // Three lines of 24 overfill the 60 by 12, and centring puts half of that above the top edge:
    // -6.
    EXPECT_FLOAT_EQ(lines.lines[0].top, (60 - 72) / 2.0f);

    label->verticalOverflow = Text::VerticalWrapMode::Truncate;
    lines = label->layout();
    ASSERT_EQ(lines.lines.size(), 2u);
    // Two lines fill 48 of the 60, which leaves 6 above them; the preferred height below still
    // counts all three.
    EXPECT_FLOAT_EQ(lines.lines[0].top, 6);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 72);
}

class FixedMeasurer : public TextMeasurer {
  public:
    float Advance(std::string_view font, char32_t, const TextStyle&) const override {
        return font == "wide" ? 30.0f : 10.0f;
    }
    float LineHeight(std::string_view, const TextStyle&) const override { return 7.0f; }
};

TEST_F(TextTest, SizesComeFromTheInstalledMeasurer) {
    Text* label = Label("abcd", 1000, 100);
    // The measurer is static state, so the old one is kept and put back for later tests; a failed
    // EXPECT does not skip that step.
    auto previous = TextMeasurer::SetCurrent(std::make_shared<FixedMeasurer>());
    EXPECT_FLOAT_EQ(label->preferredWidth(), 40);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 7);
    label->font = "wide";
    EXPECT_FLOAT_EQ(label->preferredWidth(), 120);
    TextMeasurer::SetCurrent(previous);
    EXPECT_FLOAT_EQ(label->preferredWidth(), 44);
}

}  // namespace
}  // namespace engine::uitest
