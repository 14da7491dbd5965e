/*
 * Reads one texel from the byte array as a colour with channels from 0 to 1.
 */
#include "engine/render/Texture.h"

#include <cstddef>

namespace engine {

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return Color::clear;
    // With width 4, texel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           4;
    if (at + 4 > rgba.size())
        return Color::clear;
    return {rgba[at] / 255.0f, rgba[at + 1] / 255.0f, rgba[at + 2] / 255.0f, rgba[at + 3] / 255.0f};
}

}  // namespace engine
