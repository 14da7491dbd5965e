/*
 * Checks how RichText::Parse splits markup into runs of text with a complete style each, and how
 * PlainText strips the same markup. A tag counts only when it is known, has a usable value and is
 * closed by a matching tag; otherwise it stays in the text as literal characters. The table pairs
 * each markup string with the exact runs expected, in order.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace engine {
namespace {

// The style of text outside the tags. The white and the size 20 in the expected runs come from
// here.
const TextStyle kBase{Color::white, 20.0f, false, false};

// A run with its style flattened into one level, so that the table can be written as short brace
// lists.
struct ExpectedRun {
    std::string text;
    Color color;
    float size;
    bool bold;
    bool italic;
};

struct ParseCase {
    const char* name;
    std::string markup;
    std::vector<ExpectedRun> runs;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParse, GivesRunsInOrder) {
    const ParseCase& c = GetParam();
    const auto runs = RichText::Parse(c.markup, kBase);
    // Stops the test when the counts differ, because the loop below uses one index for both
    // vectors and would read past the end of the shorter one.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "run " << i << " of " << c.markup);
        EXPECT_EQ(runs[i].text, c.runs[i].text);
        EXPECT_EQ(runs[i].style.color, c.runs[i].color);
        EXPECT_FLOAT_EQ(runs[i].style.size, c.runs[i].size);
        EXPECT_EQ(runs[i].style.bold, c.runs[i].bold);
        EXPECT_EQ(runs[i].style.italic, c.runs[i].italic);
    }
}

// Colours are compared for equality, so each channel is written as a byte divided by 255.0f; a
// rounded decimal such as 0.514 for 0x83 would not match.
const Color kPink{1.0f, 0x83 / 255.0f, 0xBB / 255.0f, 1.0f};
const Color kOrange{1.0f, 0xA5 / 255.0f, 0.0f, 1.0f};
const Color kW = Color::white;

// Neighbouring text of equal style forms a single run, which is why literal tags do not split
// their surroundings and an empty pair leaves just ab. In nestedRestoresOuter, D is white again
// but keeps size 40, since only the colour was closed. In crossingPairKeepsOuter, the closing b
// matches the outer tag and leaves the i inside it unmatched; the later closing i then has no
// partner, so both i tags stay as text, the second one no longer bold.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(ParseCase{"plain", "hello", {{"hello", kW, 20, false, false}}},
                      ParseCase{"empty", "", {}},
                      ParseCase{
                          "hexColorThenPlain",
                          "<color=#FF83BB>cat</color> : hi",
                          {{"cat", kPink, 20, false, false}, {" : hi", kW, 20, false, false}}},
                      ParseCase{"namedColorAndSize",
                                "Waiting.\n<color=orange>2/6</color><size=22>x</size>",
                                {{"Waiting.\n", kW, 20, false, false},
                                 {"2/6", kOrange, 20, false, false},
                                 {"x", kW, 22, false, false}}},
                      ParseCase{"nestedRestoresOuter",
                                "<size=40>A<color=red><b>B</b>C</color>D</size>E",
                                {{"A", kW, 40, false, false},
                                 {"B", Color::red, 40, true, false},
                                 {"C", Color::red, 40, false, false},
                                 {"D", kW, 40, false, false},
                                 {"E", kW, 20, false, false}}},
                      ParseCase{"quotedColorAndItalic",
                                "<i><color=\"#00ff00\">g</color></i>",
                                {{"g", Color::green, 20, false, true}}},
                      ParseCase{"unknownTagLiteral",
                                "<u>x</u><material=2>y",
                                {{"<u>x</u><material=2>y", kW, 20, false, false}}},
                      ParseCase{"badValuesLiteral",
                                "<size=0>a</size><size=big>b</size><color=nope>c</color><b=1>d",
                                {{"<size=0>a</size><size=big>b</size><color=nope>c</color><b=1>d",
                                  kW, 20, false, false}}},
                      ParseCase{"unclosedOpenLiteral",
                                "<color=red>left open",
                                {{"<color=red>left open", kW, 20, false, false}}},
                      ParseCase{"strayCloseLiteral",
                                "a</color>b<b>c</b>",
                                {{"a</color>b", kW, 20, false, false}, {"c", kW, 20, true, false}}},
                      ParseCase{"crossingPairKeepsOuter",
                                "<b><i>x</b></i>",
                                {{"<i>x", kW, 20, true, false}, {"</i>", kW, 20, false, false}}},
                      ParseCase{"angleBracketsInProse",
                                "1 < 2 <b>and</b> 3 > 2 <",
                                {{"1 < 2 ", kW, 20, false, false},
                                 {"and", kW, 20, true, false},
                                 {" 3 > 2 <", kW, 20, false, false}}},
                      ParseCase{"emptyPairVanishes", "a<b></b>b", {{"ab", kW, 20, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The unclosed b in the second string survives, just as it does in the parsed runs.
TEST(RichTextPlain, DropsOnlyMatchedTags) {
    EXPECT_EQ(RichText::PlainText("<color=#7ED3FF>Tama</color>➡<color=#FF83BB>Mike</color>"),
              "Tama➡Mike");
    EXPECT_EQ(RichText::PlainText("<size=40>【Room】</size>\n\n<b>open"), "【Room】\n\n<b>open");
}

}  // namespace
}  // namespace engine
