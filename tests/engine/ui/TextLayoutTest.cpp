/*
 * Checks how styled runs are broken into lines, measured and aligned. Markup is parsed and laid
 * out with the headless measurer, whose fixed character widths make every expected number a simple
 * sum. The table covers size and line breaks; the other tests look at the spans, the line spacing
 * and the alignment within a rectangle.
 */
#include "engine/ui/HeadlessTextMeasurer.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace engine {
namespace {

// Size 20 in the headless metrics: narrow 11, wide 20, line 24.
const TextStyle kBase{Color::white, 20.0f, false, false};

// The defaults give unwrapped text, since a wrap width of 0 turns wrapping off. The measurer is
// built once and shared by all calls.
TextLayout Lay(const std::string& markup, float wrapWidth = 0.0f, float lineSpacing = 1.0f) {
    static const HeadlessTextMeasurer measurer;
    return TextLayout::Build(RichText::Parse(markup, kBase), {"", wrapWidth, lineSpacing},
                             measurer);
}

// Joins the spans of each line, so a change of style within a line does not show up in the
// expected strings.
std::vector<std::string> LineTexts(const TextLayout& layout) {
    std::vector<std::string> texts;
    for (const auto& line : layout.lines) {
        std::string text;
        for (const auto& span : line.spans)
            text += span.text;
        texts.push_back(text);
    }
    return texts;
}

struct SizeCase {
    const char* name;
    std::string markup;
    float wrapWidth;
    // The width of the widest line; spaces at a wrapped line's end are not counted.
    float width;
    float height;
    std::vector<std::string> lines;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextLayoutSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextLayoutSize, MeasuresAndBreaksLines) {
    const SizeCase& c = GetParam();
    const TextLayout layout = Lay(c.markup, c.wrapWidth);
    EXPECT_FLOAT_EQ(layout.width, c.width);
    EXPECT_FLOAT_EQ(layout.height, c.height);
    EXPECT_EQ(LineTexts(layout), c.lines);
}

// In wrapBetweenWideCharacters two characters take 40 of the 50 and a third would need 60. In
// wrapBreaksLongWord a third letter would need 33 of 30, so the word splits into pairs. In
// wrapHangsSpaces the spaces at the break are dropped and the width stays 22. In wrapFitsExactly
// 44 fits into 44, so a line may fill the width completely.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutSize,
    ::testing::Values(
        SizeCase{"empty", "", 0, 0, 0, {}}, SizeCase{"narrow", "abc", 0, 33, 24, {"abc"}},
        SizeCase{"wideAndNarrow", "日本a", 0, 51, 24, {"日本a"}},
        SizeCase{"fullWidthAndIdeographicSpace", "Ｋ\u3000x", 0, 51, 24, {"Ｋ\u3000x"}},
        SizeCase{"newlines", "a\nbb", 0, 22, 48, {"a", "bb"}},
        SizeCase{"trailingNewlineOpensALine", "a\n", 0, 11, 48, {"a", ""}},
        // Tags take no room; a line is as high as its largest size, an empty one as its own.
        SizeCase{"sizeTagPerLine", "<size=40>AB</size>\nc", 0, 44, 72, {"AB", "c"}},
        SizeCase{
            "emptyLineInLargeSize", "a<size=40>\n\n</size>b", 0, 11, 24 + 48 + 24, {"a", "", "b"}},
        SizeCase{"literalTagIsMeasured", "<u>", 0, 33, 24, {"<u>"}},
        SizeCase{"wrapAfterSpace", "aaa bbb", 50, 33, 48, {"aaa", "bbb"}},
        SizeCase{"wrapHangsSpaces", "aa   bb", 30, 22, 48, {"aa", "bb"}},
        SizeCase{"wrapBetweenWideCharacters", "日本語です", 50, 40, 72, {"日本", "語で", "す"}},
        SizeCase{"wrapBreaksLongWord", "abcdefgh", 30, 22, 96, {"ab", "cd", "ef", "gh"}},
        SizeCase{"wrapFitsExactly", "aaaa", 44, 44, 24, {"aaaa"}},
        SizeCase{"wrapKeepsStyles",
                 "<color=red>red</color> words end",
                 100,
                 99,
                 48,
                 {"red words", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, SpansCarryStyleAndPosition) {
    const TextLayout layout = Lay("ab<b>cd</b>");
    // Stops here if the count is wrong, since the next line takes the first element.
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& spans = layout.lines[0].spans;
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].text, "cd");
    EXPECT_TRUE(spans[1].style.bold);
    // The position counts from the start of the line, after two narrow characters of 11. Bold text
    // measures the same as regular text here.
    EXPECT_FLOAT_EQ(spans[1].x, 22);
    EXPECT_FLOAT_EQ(spans[1].width, 22);
}

TEST(TextLayout, LineSpacingScalesEveryLine) {
    // Two lines of 24 x 1.5 = 36 give 72. The last line is scaled too; otherwise the height would
    // be 60.
    EXPECT_FLOAT_EQ(Lay("a\nb", 0, 1.5f).height, 72);
}

TEST(TextLayout, AlignPlacesLinesInTheRectangle) {
    struct Case {
        TextAnchor anchor;
        // The tops count downwards from the rectangle's upper edge. For the centre, x is (100 -
        // 33) / 2 = 33.5 and (100 - 11) / 2 = 44.5, and the top is (100 - 48) / 2 = 26. Each line
        // is aligned by its own width, the block of lines by its full height.
        float firstX, secondX, firstTop;
    };
    // Lines 33 and 11 wide, 48 high in all, in a 100 x 100 rectangle.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0, 0},
        {TextAnchor::MiddleCenter, 33.5f, 44.5f, 26},
        {TextAnchor::MiddleLeft, 0, 0, 26},
        {TextAnchor::LowerRight, 67, 89, 52},
    };
    for (const Case& c : cases) {
        // Align changes the layout in place, so each case starts from a new one.
        TextLayout layout = Lay("abc\nd");
        layout.Align(100, 100, c.anchor);
        SCOPED_TRACE(static_cast<int>(c.anchor));
        EXPECT_FLOAT_EQ(layout.lines[0].x, c.firstX);
        EXPECT_FLOAT_EQ(layout.lines[1].x, c.secondX);
        EXPECT_FLOAT_EQ(layout.lines[0].top, c.firstTop);
        EXPECT_FLOAT_EQ(layout.lines[1].top, c.firstTop + 24);
    }
}

}  // namespace
}  // namespace engine
