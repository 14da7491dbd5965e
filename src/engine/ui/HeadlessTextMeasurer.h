#pragma once

#include "engine/ui/TextMeasurer.h"

namespace engine {

// East-Asian wide and full-width characters are one font size wide, every other visible
// character 0.55 of it; line breaks and other controls take no room; a line is 1.2 sizes high.
class HeadlessTextMeasurer : public TextMeasurer {
  public:
    static constexpr float kNarrowAdvance = 0.55f;
    static constexpr float kLineHeight = 1.2f;

    float Advance(std::string_view font, char32_t codePoint, const TextStyle& style) const override;
    float LineHeight(std::string_view font, const TextStyle& style) const override;
};

}  // namespace engine
