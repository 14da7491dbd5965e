/*
 * Checks colour parsing, hex output, arithmetic and the HSV conversions. Parsing returns an
 * optional, so bad text is told apart from a real colour, and some values are parsed and written
 * back to show that their bytes survive. Components are floats in which a byte n stands for n /
 * 255, so most results are compared with Near rather than exactly.
 */
#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include "MathExpect.h"

using engine::Color;
using mathtest::Near;

namespace {

TEST(ColorFromHtml, AcceptsHexAndNames) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Short forms double each digit, so F80 means FF8800 and 8 becomes 136. Without alpha digits,
    // alpha is 1. The name "green" is the half-bright 128, while "lime" is the full green that
    // Color::green holds.
    const Case cases[] = {
        {"#7ED3FF", {126 / 255.0f, 211 / 255.0f, 1, 1}},
        {"#ff83bb", {1, 131 / 255.0f, 187 / 255.0f, 1}},
        {"#FFCE00FF", {1, 206 / 255.0f, 0, 1}},
        {"#11223344", {17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f}},
        {"#F80", {1, 136 / 255.0f, 0, 1}},
        {"#F808", {1, 136 / 255.0f, 0, 136 / 255.0f}},
        {"orange", {1, 165 / 255.0f, 0, 1}},
        {"ORANGE", {1, 165 / 255.0f, 0, 1}},
        {"darkblue", {0, 0, 160 / 255.0f, 1}},
        {"lightblue", {173 / 255.0f, 216 / 255.0f, 230 / 255.0f, 1}},
        {"grey", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
        {"green", {0, 128 / 255.0f, 0, 1}},
        {"lime", {0, 1, 0, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"fuchsia", {1, 0, 1, 1}},
        {"silver", {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1}},
        {"brown", {165 / 255.0f, 42 / 255.0f, 42 / 255.0f, 1}},
        {"maroon", {128 / 255.0f, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const auto color = Color::FromHtml(c.text);
        // This must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(color.has_value()) << c.text;
        EXPECT_TRUE(Near(*color, c.expected)) << c.text;
    }
}

// Only 3, 4, 6 or 8 digits after the # are accepted, and blanks around the text are not trimmed.
TEST(ColorFromHtml, RejectsMalformedText) {
    for (const char* text : {"", "#", "#12", "#12345", "#1234567", "#123456789", "#GGHHII",
                             "7ED3FF", "#7ED3FF ", " #7ED3FF", "notacolor", "gray", "red2"}) {
        EXPECT_FALSE(Color::FromHtml(text).has_value()) << '"' << text << '"';
    }
}

TEST(ColorHtml, WritesUpperCaseHexWithRounding) {
    // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex.
    EXPECT_EQ((Color{1, 0.5f, 0}).ToHtmlRGB(), "FF8000");
    // 2 and -1 are clamped to FF and 00 before writing; 0.2 * 255 = 51 is 33 in hex.
    EXPECT_EQ((Color{2, -1, 0.2f, 0.5f}).ToHtmlRGBA(), "FF003380");
    EXPECT_EQ(Color::FromHtml("#7ed3ff")->ToHtmlRGB(), "7ED3FF");
    EXPECT_EQ(Color::FromHtml("#3A415E80")->ToHtmlRGBA(), "3A415E80");
}

TEST(ColorOps, ArithmeticLerpAndHsv) {
    EXPECT_TRUE(Near(Color::Lerp(Color::black, Color::white, 0.5f), Color::gray));
    // The factor 3 is clamped to 1, so the result does not run past white.
    EXPECT_TRUE(Near(Color::Lerp(Color::black, Color::white, 3), Color::white));
    EXPECT_TRUE(Near(Color::Lerp(Color::clear, Color::red, 0.5f), {0.5f, 0, 0, 0.5f}));
    EXPECT_TRUE(Near(Color::white * 0.8f, {0.8f, 0.8f, 0.8f, 0.8f}));
    EXPECT_TRUE(Near(Color{0.5f, 1, 1, 1} * Color{1, 0.5f, 0, 0.5f}, {0.5f, 0.5f, 0, 0.5f}));
    // The sum must not be clamped on the way: alpha goes 1 + 1 - 1 = 1, but a sum cut to 1 would
    // end at 0.
    EXPECT_TRUE(Near(Color::red + Color::blue - Color::magenta, {0, 0, 0, 1}));
    EXPECT_EQ(Color{}.a, 1.0f);
    EXPECT_TRUE(Color::gray == Color::grey);

    // The start value -1 is no valid result, so an output left unwritten would show.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV({0.2f, 0.4f, 0.8f}, h, s, v);
    // Blue is the largest: hue = (4 + (r - g) / (max - min)) / 6 = 220 degrees.
    EXPECT_NEAR(h, 220.0f / 360.0f, 1e-5);
    // Saturation is (max - min) / max = (0.8 - 0.2) / 0.8 = 0.75, and the value is the maximum
    // itself.
    EXPECT_NEAR(s, 0.75f, 1e-5);
    EXPECT_NEAR(v, 0.8f, 1e-5);
    EXPECT_TRUE(Near(Color::HSVToRGB(220.0f / 360.0f, 0.75f, 0.8f), {0.2f, 0.4f, 0.8f}));
    // For a grey, max equals min and the hue formula would divide by zero, so hue and saturation
    // are set to 0.
    Color::RGBToHSV({0.3f, 0.3f, 0.3f}, h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
    EXPECT_NEAR(v, 0.3f, 1e-6);
    EXPECT_TRUE(Near(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green));
    // Hue 1 is a full turn and wraps round to red.
    EXPECT_TRUE(Near(Color::HSVToRGB(1.0f, 1, 1), Color::red));
}

}  // namespace
