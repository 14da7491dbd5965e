/*
 * Breaks styled runs into positioned lines. Builder flattens the runs into measured glyphs, splits
 * them into paragraphs at line feeds, wraps each paragraph and emits lines made of one span per
 * run; the totals are summed at the end. Align is a separate step that needs those totals and may
 * follow a change to the lines, provided height is updated first.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cstddef>

namespace engine {
namespace {

constexpr float kWrapTolerance = 1e-3f;

// The run index leads back to the style, so wrapping can treat the text as one sequence and break
// words that span several runs.
struct Glyph {
    char32_t codePoint;
    std::size_t run;
    float advance;
};

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Holds references to its inputs, so they must outlive it, and serves for one Build, which moves
// the result out.
class Builder {
  public:
    Builder(const std::vector<RichText::Run>& runs, const TextLayout::Settings& settings,
            const TextMeasurer& measurer)
        : runs_(runs), settings_(settings), measurer_(measurer) {}

    TextLayout Build() {
        Measure();
        std::size_t start = 0;
        // Runs one step past the last glyph so that the final paragraph, which has no line feed,
        // is emitted too.
        for (std::size_t i = 0; i <= glyphs_.size(); ++i) {
            const bool end = i == glyphs_.size();
            if (!end && glyphs_[i].codePoint != U'\n')
                continue;
            // A trailing "\n" still opens an empty last line; an empty text has no lines.
            if (!(end && glyphs_.empty()))
                Paragraph(start, i, end ? kNone : i);
            start = i + 1;
        }
        for (const auto& line : layout_.lines) {
            layout_.width = std::max(layout_.width, line.width);
            layout_.height += line.height;
        }
        return std::move(layout_);
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void Measure() {
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            for (char32_t c : Utf8::Decode(runs_[r].text)) {
                // Dropping carriage returns makes CR LF behave as a single line feed.
                if (c == U'\r')
                    continue;
                // Line feeds stay in the list with no width, because an empty line takes its
                // height from the style of its line feed.
                const float advance =
                    c == U'\n' ? 0.0f : measurer_.Advance(settings_.font, c, runs_[r].style);
                glyphs_.push_back(Glyph{c, r, advance});
            }
        }
    }

    bool BreaksAfter(std::size_t i, std::size_t end) const {
        const char32_t c = glyphs_[i].codePoint;
        // East Asian wide characters allow a break on either side, as such text has no spaces
        // between words.
        return IsSpace(c) || TextMeasurer::IsEastAsianWide(c) ||
               (i + 1 < end && TextMeasurer::IsEastAsianWide(glyphs_[i + 1].codePoint));
    }

    // Glyphs [start, end) up to a "\n" at `terminator` (kNone for the text's end).
    void Paragraph(std::size_t start, std::size_t end, std::size_t terminator) {
        const bool wrap = settings_.wrapWidth > 0.0f;
        std::size_t lineStart = start;
        std::size_t lastBreak = kNone;
        float width = 0.0f;
        std::size_t i = start;
        while (i < end) {
            const Glyph& glyph = glyphs_[i];
            // Requiring a glyph on the line already means one wider than the wrap width still gets
            // placed, and the loop always advances. Spaces never start a new line; they may run
            // past the edge and are trimmed if the line wraps there.
            if (wrap && i > lineStart && !IsSpace(glyph.codePoint) &&
                width + glyph.advance > settings_.wrapWidth + kWrapTolerance) {
                // Goes back to the last break, or cuts the word if there is none. At 10 units a
                // glyph and a width of 50, \"abc defg\" overflows at e; the line becomes \"abc\",
                // and d is measured again on the next one.
                const std::size_t next = lastBreak != kNone ? lastBreak + 1 : i;
                EmitLine(lineStart, next, kNone, true);
                lineStart = next;
                i = next;
                lastBreak = kNone;
                width = 0.0f;
                continue;
            }
            width += glyph.advance;
            if (BreaksAfter(i, end))
                lastBreak = i;
            ++i;
        }
        // The last line of a paragraph keeps its trailing spaces, and they count in its width.
        EmitLine(lineStart, end, terminator, false);
    }

    void EmitLine(std::size_t start, std::size_t end, std::size_t terminator, bool trimSpaces) {
        TextLayout::Line line;
        std::size_t visibleEnd = end;
        if (trimSpaces) {
            while (visibleEnd > start && IsSpace(glyphs_[visibleEnd - 1].codePoint))
                --visibleEnd;
        }
        float lineHeight = 0.0f;
        std::size_t previousRun = kNone;
        for (std::size_t i = start; i < visibleEnd; ++i) {
            const Glyph& glyph = glyphs_[i];
            const RichText::Run& run = runs_[glyph.run];
            // A new span starts where the run changes, at the width reached so far.
            if (glyph.run != previousRun)
                line.spans.push_back(TextLayout::Span{{}, run.style, line.width, 0.0f});
            previousRun = glyph.run;
            Utf8::Append(line.spans.back().text, glyph.codePoint);
            line.spans.back().width += glyph.advance;
            line.width += glyph.advance;
            // The tallest style on the line sets its height, so one large word raises the whole
            // line.
            lineHeight = std::max(lineHeight, measurer_.LineHeight(settings_.font, run.style));
        }
        if (start == visibleEnd) {
            // An empty line is as high as the style it stands in.
            const std::size_t styleFrom = start < end           ? start
                                          : terminator != kNone ? terminator
                                          : start > 0           ? start - 1
                                                                : kNone;
            if (styleFrom != kNone)
                lineHeight =
                    measurer_.LineHeight(settings_.font, runs_[glyphs_[styleFrom].run].style);
        }
        line.height = lineHeight * settings_.lineSpacing;
        layout_.lines.push_back(std::move(line));
    }

    const std::vector<RichText::Run>& runs_;
    const TextLayout::Settings& settings_;
    const TextMeasurer& measurer_;
    std::vector<Glyph> glyphs_;
    TextLayout layout_;
};

}  // namespace

TextLayout TextLayout::Build(const std::vector<RichText::Run>& runs, const Settings& settings,
                             const TextMeasurer& measurer) {
    return Builder(runs, settings, measurer).Build();
}

void TextLayout::Align(float rectWidth, float rectHeight, TextAnchor anchor) {
    // A block 40 high in a rectangle of 100 starts at 30 when centred. Text larger than the
    // rectangle gives a negative start, so centred text sticks out equally on both sides.
    float top = (rectHeight - height) * VerticalFraction(anchor);
    for (auto& line : lines) {
        line.x = (rectWidth - line.width) * HorizontalFraction(anchor);
        line.top = top;
        top += line.height;
    }
}

}  // namespace engine
