#pragma once
// PngFile: writes 8-bit RGBA pixels, rows from the bottom up as GL reads them, to a PNG file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class PngFile {
  public:
    // False with a reason when the file cannot be written or the pixels are short.
    static bool Write(const std::filesystem::path& path, int width, int height,
                      const std::vector<std::uint8_t>& bottomUpRgba, std::string& error);
};

}  // namespace engine
