/*
 * Finds a font file, opens it through FreeType and measures characters as fractions of the font
 * size. Open takes a path such as FindRegular returns and hands back the one owner of the library
 * and its faces. FontTextMeasurer shares that owner and scales its advances by the style's size.
 * Results are cached separately for regular and bold, so the font is asked once per character and
 * weight.
 */
#include "engine/window/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdlib>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// The face of the collection that holds the Japanese forms.
constexpr FT_Long kJapaneseFace = 0;
// Emboldening adds this much of a size to a synthesised bold glyph's advance.
constexpr float kBoldExtra = 0.04f;

FT_Face OpenFace(FT_Library library, const std::filesystem::path& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), kJapaneseFace, &face) != 0)
        return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return face;
}

}  // namespace

std::filesystem::path FontFaces::FindRegular() {
    std::vector<std::filesystem::path> candidates;
    if (const char* chosen = std::getenv("ZEPHURRA_FONT"); chosen != nullptr && *chosen != '\0')
        candidates.emplace_back(chosen);
    candidates.emplace_back("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    candidates.emplace_back("/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc");
    // The first candidate that is a regular file wins, so a chosen path that does not exist falls
    // through to the next. An empty result makes Open fail with its install hint.
    for (const auto& path : candidates) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path, ignored))
            return path;
    }
    return {};
}

std::unique_ptr<FontFaces> FontFaces::Open(const std::filesystem::path& regular,
                                           std::string& error) {
    if (regular.empty()) {
        error = "no font found (install fonts-noto-cjk or set ZEPHURRA_FONT)";
        return nullptr;
    }
    // Owned from the start, so each early return below runs the destructor, which skips whatever
    // was not opened yet.
    std::unique_ptr<FontFaces> faces(new FontFaces());
    if (FT_Init_FreeType(&faces->library_) != 0) {
        error = "FreeType cannot start";
        return nullptr;
    }
    faces->regular_ = OpenFace(faces->library_, regular);
    if (faces->regular_ == nullptr) {
        error = "cannot open font " + regular.string();
        return nullptr;
    }
    // "NotoSansCJK-Regular.ttc" beside "NotoSansCJK-Bold.ttc".
    std::string boldName = regular.filename().string();
    if (const auto at = boldName.find("Regular"); at != std::string::npos) {
        boldName.replace(at, 7, "Bold");
        std::error_code ignored;
        const auto boldPath = regular.parent_path() / boldName;
        if (std::filesystem::is_regular_file(boldPath, ignored))
            faces->bold_ = OpenFace(faces->library_, boldPath);
    }
    const FT_Face face = faces->regular_;
    if (face->units_per_EM > 0 && face->ascender > 0) {
        // FreeType's descender is negative below the baseline, hence the sign change: 880 and -120
        // in an em of 1000 give 0.88 and 0.12.
        faces->ascent_ = static_cast<float>(face->ascender) / face->units_per_EM;
        faces->descent_ = static_cast<float>(-face->descender) / face->units_per_EM;
    }
    return faces;
}

FontFaces::~FontFaces() {
    // Faces go before the library, because FT_Done_FreeType frees the faces still open and their
    // handles would then dangle.
    if (bold_ != nullptr)
        FT_Done_Face(bold_);
    if (regular_ != nullptr)
        FT_Done_Face(regular_);
    if (library_ != nullptr)
        FT_Done_FreeType(library_);
}

float FontFaces::Advance(char32_t codePoint, bool bold) const {
    auto& cache = advances_[bold ? 1 : 0];
    if (const auto found = cache.find(codePoint); found != cache.end())
        return found->second;
    const FT_Face f = face(bold);
    float advance = 0.0f;
    FT_Fixed units = 0;
    const FT_UInt glyph = FT_Get_Char_Index(f, codePoint);
    // Unscaled units do not depend on the pixel size last set on the face: 500 in an em of 1000
    // gives 0.5, or 0.54 when bold is synthesised. A failed lookup is cached as 0.
    if (f->units_per_EM > 0 && FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE, &units) == 0)
        advance = static_cast<float>(units) / f->units_per_EM;
    if (bold && synthesisesBold() && advance > 0.0f)
        advance += kBoldExtra;
    cache.emplace(codePoint, advance);
    return advance;
}

float FontTextMeasurer::Advance(std::string_view, char32_t codePoint,
                                const TextStyle& style) const {
    // Control characters such as tab and newline take no width and never reach the font.
    if (codePoint < 0x20 || codePoint == 0x7F)
        return 0.0f;
    return faces_->Advance(codePoint, style.bold) * style.size;
}

float FontTextMeasurer::LineHeight(std::string_view, const TextStyle& style) const {
    return kLineHeight * style.size;
}

}  // namespace engine
