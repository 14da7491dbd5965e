#pragma once
// Glyph metrics for laying out canvas texts. The renderer installs one backed by the real font;
// until then (and in every headless run) HeadlessTextMeasurer gives fixed, font-free numbers.

#include "engine/ui/TextStyle.h"

#include <memory>
#include <string_view>

namespace engine {

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;

    // Horizontal advance of one code point, in canvas units.
    virtual float Advance(std::string_view font, char32_t codePoint,
                          const TextStyle& style) const = 0;
    // Height of a line set in this style (before line spacing).
    virtual float LineHeight(std::string_view font, const TextStyle& style) const = 0;

    // East-Asian wide and full-width characters (CJK, kana, full-width forms); a line may break
    // on either side of one.
    static bool IsEastAsianWide(char32_t codePoint);

    // The measurer texts use; never null (the headless one unless another was installed).
    static const TextMeasurer& Current();
    // Installs a measurer; null restores the headless one. Returns the one it replaced.
    static std::shared_ptr<const TextMeasurer> SetCurrent(
        std::shared_ptr<const TextMeasurer> measurer);
};

}  // namespace engine
