/*
 * Connects a text's settings to the layout code: the string becomes styled runs, and Build breaks
 * these into lines with the current measurer. The preferred sizes read the result directly, while
 * layout also drops lines that do not fit and aligns the rest. Nothing is cached, so each call
 * measures again.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMeasurer.h"

#include <algorithm>

namespace engine {
namespace {

// Keeps rounding from dropping a line that fits exactly.
constexpr float kFitTolerance = 1e-3f;

}  // namespace

TextStyle Text::baseStyle() const {
    TextStyle style;
    style.color = color;
    style.size = static_cast<float>(fontSize);
    style.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    style.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    return style;
}

std::vector<RichText::Run> Text::runs() const {
    if (supportRichText)
        return RichText::Parse(text, baseStyle());
    if (text.empty())
        return {};
    return {RichText::Run{text, baseStyle()}};
}

std::string Text::plainText() const {
    std::string plain;
    for (const auto& run : runs())
        plain += run.text;
    return plain;
}

TextLayout Text::Build(float wrapWidth) const {
    return TextLayout::Build(runs(), TextLayout::Settings{font, wrapWidth, lineSpacing},
                             TextMeasurer::Current());
}

TextLayout Text::layout() const {
    const Rect r = rectTransform()->rect();
    TextLayout lines = Build(horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0.0f);
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        float height = 0.0f;
        std::size_t fit = 0;
        // Stops at the first line that does not fit: at 16 units each, a height of 40 keeps two
        // lines.
        while (fit < lines.lines.size() &&
               height + lines.lines[fit].height <= r.height + kFitTolerance) {
            height += lines.lines[fit].height;
            ++fit;
        }
        lines.lines.resize(fit);
        lines.height = height;
        // Width and height must describe the remaining lines, since Align positions the block by
        // its height.
        lines.width = 0.0f;
        for (const auto& line : lines.lines)
            lines.width = std::max(lines.width, line.width);
    }
    lines.Align(r.width, r.height, alignment);
    return lines;
}

float Text::preferredWidth() const {
    // A wrap width of 0 turns wrapping off.
    return Build(0.0f).width;
}

float Text::preferredHeight() const {
    const float width =
        horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform()->rect().width : 0.0f;
    return Build(width).height;
}

}  // namespace engine
