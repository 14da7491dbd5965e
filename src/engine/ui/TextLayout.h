#pragma once
// Lines of a text as they are set: rich-text runs measured with a TextMeasurer, broken at "\n"
// and, given a width, wrapped after spaces or beside East-Asian wide characters (a word longer
// than the width is broken between characters). The renderer draws these lines; preferred sizes
// come from them.

#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextMeasurer.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextLayout {
  public:
    struct Span {
        std::string text;
        TextStyle style;
        float x = 0.0f;  // from the line's left edge
        float width = 0.0f;
    };
    struct Line {
        std::vector<Span> spans;
        float width = 0.0f;
        float height = 0.0f;
        float x = 0.0f;    // left edge from the rectangle's left, once aligned
        float top = 0.0f;  // top edge down from the rectangle's top, once aligned
    };
    struct Settings {
        std::string_view font;
        float wrapWidth = 0.0f;  // 0 or less: lines break only at "\n"
        float lineSpacing = 1.0f;
    };

    static TextLayout Build(const std::vector<RichText::Run>& runs, const Settings& settings,
                            const TextMeasurer& measurer);

    // Places the lines in a rectangle of this size; text larger than the rectangle overflows it
    // evenly around the anchor.
    void Align(float rectWidth, float rectHeight, TextAnchor anchor);

    std::vector<Line> lines;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // all lines
};

}  // namespace engine
