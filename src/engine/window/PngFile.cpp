/*
 * Checks the pixel buffer, opens the file and takes libpng through header, rows and end to write
 * an RGBA image. The pixels are neither copied nor flipped: a table of row pointers in reverse
 * order presents the top row first. The file closes itself on return, and the libpng structs are
 * destroyed on each path that made them.
 */
#include "engine/window/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace engine {

bool PngFile::Write(const std::filesystem::path& path, int width, int height,
                    const std::vector<std::uint8_t>& bottomUpRgba, std::string& error) {
    // A 2 x 3 image needs 24 bytes; a longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 ||
        bottomUpRgba.size() <
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) {
        error = "cannot open " + path.string() + " for writing";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        error = "libpng cannot start";
        return false;
    }
    // Built before setjmp so that it is destroyed normally on the failure return too. With height
    // 3, row 0 points at source row 2.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // PNG rows run from the top.
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            bottomUpRgba.data() + static_cast<std::size_t>(height - 1 - y) * stride);
    }
    // libpng reports failures by longjmp; nothing with a destructor is made past this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed writing " + path.string();
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A low zlib level (the range is 0 to 9), trading some file size for speed.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace engine
