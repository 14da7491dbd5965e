#pragma once
// Texture: an image as the renderer uploads it, 8-bit RGBA rows from the bottom up
// (width * height * 4 bytes). Loaded through Resources::Load<Texture>("cat/cat3").

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

class Texture {
  public:
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The texel at (x, y) from the lower-left corner; clear when outside or the data is short.
    Color GetPixel(int x, int y) const;
};

}  // namespace engine
