/*
 * Computes text sizes by arithmetic on the style's size; the font name is ignored.
 */
#include "engine/ui/HeadlessTextMeasurer.h"

namespace engine {

float HeadlessTextMeasurer::Advance(std::string_view, char32_t codePoint,
                                    const TextStyle& style) const {
    if (codePoint < 0x20 || codePoint == 0x7F)
        return 0.0f;
    // At size 20 a wide character takes 20 and a narrow one 11.
    return IsEastAsianWide(codePoint) ? style.size : kNarrowAdvance * style.size;
}

float HeadlessTextMeasurer::LineHeight(std::string_view, const TextStyle& style) const {
    return kLineHeight * style.size;
}

}  // namespace engine
