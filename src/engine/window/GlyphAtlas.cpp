/*
 * Rasterises glyphs with FreeType on first request and packs them into one single-channel texture,
 * in shelves filled left to right and top to bottom. Find answers from the cache or goes through
 * Rasterise, which uploads the pixels and records their uv rectangle and bearings. When no shelf
 * fits, Reset empties the cache and packing starts again at the top. A GL context must be current
 * for construction, Find and destruction.
 */
#include "engine/window/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Free texels around each glyph keep its neighbours out of linear filtering at the border.
constexpr int kPadding = 1;
// The slant of synthesised italics (x moves this much per unit of height).
constexpr double kItalicShear = 0.2;

std::uint64_t Key(char32_t codePoint, int pixelSize, bool bold, bool italic) {
    // Italic is bit 0, bold bit 1, the size bits 2 to 11 and the code point the rest: 'A' at 20
    // pixels in bold is 0x41052. A size above 1023 would spill into the code point.
    return (static_cast<std::uint64_t>(codePoint) << 12) |
           (static_cast<std::uint64_t>(pixelSize) << 2) | (bold ? 2u : 0u) | (italic ? 1u : 0u);
}

}  // namespace

GlyphAtlas::GlyphAtlas(std::shared_ptr<const FontFaces> faces) : faces_(std::move(faces)) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(kSize) * kSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
    glDeleteTextures(1, &texture_);
}

std::size_t GlyphAtlas::inkedGlyphCount() const {
    return static_cast<std::size_t>(std::count_if(glyphs_.begin(), glyphs_.end(), [](auto& g) {
        return g.second.width > 0 && g.second.height > 0;
    }));
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(char32_t codePoint, int pixelSize, bool bold,
                                          bool italic) {
    // Clamped before the key is built, so all sizes past a limit share one entry.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const std::uint64_t key = Key(codePoint, pixelSize, bold, italic);
    if (const auto found = glyphs_.find(key); found != glyphs_.end())
        return &found->second;
    return Rasterise(key, codePoint, pixelSize, bold, italic);
}

void GlyphAtlas::Reset() {
    // Ends the life of every Glyph pointer handed out so far, and uvs copied earlier may soon show
    // other glyphs. The resets_ count records that this happened.
    glyphs_.clear();
    shelfX_ = kPadding;
    shelfY_ = kPadding;
    shelfHeight_ = 0;
    ++resets_;
}

const GlyphAtlas::Glyph* GlyphAtlas::Rasterise(std::uint64_t key, char32_t codePoint, int pixelSize,
                                               bool bold, bool italic) {
    const FT_Face face = faces_->face(bold);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return nullptr;
    // 16.16 fixed point, where 0x10000 is 1. With the italic shear, a point 10 pixels above the
    // baseline moves 2 to the right.
    FT_Matrix shear{0x10000, italic ? static_cast<FT_Fixed>(kItalicShear * 0x10000) : 0, 0,
                    0x10000};
    FT_Set_Transform(face, &shear, nullptr);
    const FT_Error loaded = FT_Load_Char(face, codePoint, FT_LOAD_DEFAULT);
    // The transform stays on the shared face, so it is cleared before the error check; a failed
    // load would otherwise leave the slant for later glyphs.
    FT_Set_Transform(face, nullptr, nullptr);
    if (loaded != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (bold && faces_->synthesisesBold() && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&slot->outline, pixelSize * 3);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;

    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // Glyphs without ink, such as a space, take no room but are still cached.
    if (glyph.width > 0 && glyph.height > 0) {
        if (shelfX_ + glyph.width + kPadding > kSize) {
            shelfX_ = kPadding;
            shelfY_ += shelfHeight_ + kPadding;
            shelfHeight_ = 0;
        }
        if (shelfY_ + glyph.height + kPadding > kSize)
            Reset();
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(glyph.width) * glyph.height);
        for (int y = 0; y < glyph.height; ++y) {
            // Rows in FreeType's bitmap lie pitch bytes apart, which can be more than the width,
            // so they are copied into a tight buffer.
            const unsigned char* src =
                bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::copy(src, src + glyph.width,
                      rows.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        // With GL's default alignment of 4, a 5-pixel row would be read as 8 bytes and the glyph
        // would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, glyph.width, glyph.height, GL_RED,
                        GL_UNSIGNED_BYTE, rows.data());
        glyph.u0 = static_cast<float>(shelfX_) / kSize;
        glyph.v0 = static_cast<float>(shelfY_) / kSize;
        glyph.u1 = static_cast<float>(shelfX_ + glyph.width) / kSize;
        glyph.v1 = static_cast<float>(shelfY_ + glyph.height) / kSize;
        shelfX_ += glyph.width + kPadding;
        shelfHeight_ = std::max(shelfHeight_, glyph.height);
    }
    // Stored only after a possible Reset, which would otherwise wipe the new entry.
    return &glyphs_.emplace(key, glyph).first->second;
}

}  // namespace engine
