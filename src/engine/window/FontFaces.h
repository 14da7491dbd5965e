#pragma once
// FontFaces: the FreeType faces canvas text is set in (Noto Sans CJK JP, regular and bold, from
// Debian's fonts-noto-cjk), and the text measurer backed by them. Advances come unhinted from
// the font's own units, so a text measures the same at every scale; lines keep the headless
// line height (1.2 sizes), which the font's ascent and descent fit inside, so layouts tuned
// headless keep their line counts.

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/TextMeasurer.h"

// FreeType's handles, so that users of this header need not see FreeType.
struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine {

class FontFaces {
  public:
    // The font files looked for, in order: $ZEPHURRA_FONT, then Noto Sans CJK's places.
    static std::filesystem::path FindRegular();

    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // nullptr with a reason when FreeType or the font cannot be opened. The bold face is
    // optional (the regular one is emboldened without it).
    static std::unique_ptr<FontFaces> Open(const std::filesystem::path& regular,
                                           std::string& error);

    FT_FaceRec_* face(bool bold) const { return bold && bold_ != nullptr ? bold_ : regular_; }
    // True when bold text has no face of its own and is emboldened.
    bool synthesisesBold() const { return bold_ == nullptr; }
    // Above and below the baseline, in sizes (the regular face's).
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }

    // Horizontal advance in sizes (multiply by the font size), unhinted.
    float Advance(char32_t codePoint, bool bold) const;

  private:
    FontFaces() = default;

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* regular_ = nullptr;
    FT_FaceRec_* bold_ = nullptr;
    float ascent_ = 0.88f;
    float descent_ = 0.12f;
    mutable std::unordered_map<char32_t, float> advances_[2];
};

class FontTextMeasurer : public TextMeasurer {
  public:
    static constexpr float kLineHeight = 1.2f;

    explicit FontTextMeasurer(std::shared_ptr<const FontFaces> faces) : faces_(std::move(faces)) {}

    float Advance(std::string_view font, char32_t codePoint, const TextStyle& style) const override;
    float LineHeight(std::string_view font, const TextStyle& style) const override;

  private:
    std::shared_ptr<const FontFaces> faces_;
};

}  // namespace engine
