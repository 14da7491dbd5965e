#pragma once
// GlyphAtlas: glyphs rasterised by FreeType at the pixel size they are drawn at, packed in
// shelves into one single-channel GL texture (coverage in the red channel). When the atlas is
// full it starts over (every glyph is rasterised again as it is next drawn).

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/window/FontFaces.h"

namespace engine {

class GlyphAtlas {
  public:
    struct Glyph {
        // Bitmap size and its offset from the pen (left, and top above the baseline), pixels.
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        // Atlas coordinates of the bitmap's top-left and bottom-right corners.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    static constexpr int kSize = 2048;
    static constexpr int kMaxPixelSize = 256;

    explicit GlyphAtlas(std::shared_ptr<const FontFaces> faces);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph at a pixel size (clamped to 1..kMaxPixelSize), rasterised on first use.
    // nullptr when FreeType has nothing for it; a blank glyph (a space) has zero size.
    const Glyph* Find(char32_t codePoint, int pixelSize, bool bold, bool italic);

    GLuint texture() const { return texture_; }
    const FontFaces& faces() const { return *faces_; }
    // Glyphs in the atlas now, and how many have ink.
    std::size_t glyphCount() const { return glyphs_.size(); }
    std::size_t inkedGlyphCount() const;
    // Times the atlas filled up and started over.
    int resets() const { return resets_; }

  private:
    const Glyph* Rasterise(std::uint64_t key, char32_t codePoint, int pixelSize, bool bold,
                           bool italic);
    void Reset();

    std::shared_ptr<const FontFaces> faces_;
    GLuint texture_ = 0;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    int shelfX_ = 1;
    int shelfY_ = 1;
    int shelfHeight_ = 0;
    int resets_ = 0;
};

}  // namespace engine
