#pragma once
// Text: a string drawn in its rectangle, with rich-text tags (see RichText) when
// supportRichText is on. Sizes and line breaks come from TextMeasurer::Current(): the preferred
// width is the widest line with breaks only at "\n"; the preferred height is the height of the
// text wrapped to the current width (when it wraps). Runs carry the colour of their tags (the
// text's colour elsewhere); they are drawn with the state tint and group alpha of drawColor().

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutSource.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <vector>

namespace engine {

class Text : public Graphic, public LayoutSource {
  public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class HorizontalWrapMode { Wrap, Overflow };
    // Truncate drops the lines that do not fit the rectangle's height.
    enum class VerticalWrapMode { Truncate, Overflow };

    std::string text;
    // Font resource name; empty for the default font.
    std::string font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;

    // The style of text outside any tag.
    TextStyle baseStyle() const;
    std::vector<RichText::Run> runs() const;
    // The text as it reads, tags removed.
    std::string plainText() const;
    // The lines as drawn: wrapped to the rectangle when wrapping, aligned in it.
    TextLayout layout() const;

    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;

  private:
    TextLayout Build(float wrapWidth) const;
};

}  // namespace engine
