#pragma once
// A linear RGBA colour, channels 0..1 (alpha defaults to opaque). == is approximate like the
// vectors: squared distance below 1e-10.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Mathf.h"

namespace engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;
    static const Color clear;

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Channel by channel, alpha included (tinting).
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr bool operator==(Color o) const {
        const Color d = *this - o;
        return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
    }
    constexpr bool operator!=(Color o) const { return !(*this == o); }

    static constexpr Color Lerp(Color from, Color to, float t) {
        return LerpUnclamped(from, to, Mathf::Clamp01(t));
    }
    static constexpr Color LerpUnclamped(Color from, Color to, float t) {
        return from + (to - from) * t;
    }

    // The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case) or one of the colour
    // names of rich text (red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia,
    // white, silver, grey, black, orange, brown, maroon, green, olive, navy, teal, aqua,
    // magenta; any case). Anything else gives nothing.
    static std::optional<Color> FromHtml(std::string_view text);
    // "RRGGBB" / "RRGGBBAA", upper-case, without '#'; channels are clamped and rounded to bytes.
    std::string ToHtmlRGB() const;
    std::string ToHtmlRGBA() const;

    // Hue, saturation and value all in 0..1 (hue 1 is a full turn).
    static void RGBToHSV(Color color, float& h, float& s, float& v);
    static Color HSVToRGB(float h, float s, float v);
};

constexpr Color operator*(float s, Color c) {
    return c * s;
}

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// A slightly warm yellow, kinder on screens than pure (1, 1, 0).
inline constexpr Color Color::yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
