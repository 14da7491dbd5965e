/*
 * Converts colours between float channels, HTML-style text and hue/saturation/value. Parsing turns
 * text into integers 0..255 and then into floats; formatting goes back through a clamp and a
 * rounding step, so values outside 0..1 do not survive a round trip. The HSV pair carries no
 * alpha: RGBToHSV ignores it and HSVToRGB returns an opaque colour, so a caller that needs it must
 * keep it aside.
 */
#include "engine/core/Color.h"

#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace engine {

namespace {

struct NamedColor {
    std::string_view name;
    // Packed with red in the top byte and alpha in the lowest, the order FromRgba unpacks.
    std::uint32_t rgba;
};

// The names the rich-text colour tag accepts, with their values.
constexpr std::array<NamedColor, 22> kNamedColors{{
    {"red", 0xFF0000FF},      {"cyan", 0x00FFFFFF},      {"blue", 0x0000FFFF},
    {"darkblue", 0x0000A0FF}, {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF},
    {"yellow", 0xFFFF00FF},   {"lime", 0x00FF00FF},      {"fuchsia", 0xFF00FFFF},
    {"white", 0xFFFFFFFF},    {"silver", 0xC0C0C0FF},    {"grey", 0x808080FF},
    {"black", 0x000000FF},    {"orange", 0xFFA500FF},    {"brown", 0xA52A2AFF},
    {"maroon", 0x800000FF},   {"green", 0x008000FF},     {"olive", 0x808000FF},
    {"navy", 0x000080FF},     {"teal", 0x008080FF},      {"aqua", 0x00FFFFFF},
    {"magenta", 0xFF00FFFF},
}};

// Gives -1 for a character that is not a hex digit, which FromHtml takes as a reason to reject the
// whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

Color FromRgba(std::uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgba & 0xFF) / 255.0f};
}

int ToByte(float channel) {
    // Clamping first keeps the result in 0..255, so it always fits two hex digits. Halves round
    // up: 0.5 becomes 127.5, then 128, printed as 80.
    return static_cast<int>(std::lround(Mathf::Clamp01(channel) * 255.0f));
}

}  // namespace

std::optional<Color> Color::FromHtml(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    if (text.front() != '#') {
        for (const NamedColor& named : kNamedColors) {
            if (EqualsIgnoreCase(named.name, text))
                return FromRgba(named.rgba);
        }
        return std::nullopt;
    }
    const std::string_view hex = text.substr(1);
    std::array<int, 8> digits{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        // Checked before the write, so a ninth digit is refused instead of running past the array.
        if (i >= digits.size())
            return std::nullopt;
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0)
            return std::nullopt;
    }
    // Alpha starts at 255, so the forms without an alpha part come out opaque.
    std::array<int, 4> bytes{0, 0, 0, 255};
    switch (hex.size()) {
        case 3:
        case 4:
            // One digit per channel stands for that digit twice (#F80 == #FF8800).
            for (std::size_t i = 0; i < hex.size(); ++i)
                bytes[i] = digits[i] * 17;
            break;
        case 6:
        case 8:
            // Each pair is high digit times 16 plus low digit: in FF8800 the second pair gives 8 *
            // 16 + 8 = 136.
            for (std::size_t i = 0; i < hex.size() / 2; ++i)
                bytes[i] = digits[2 * i] * 16 + digits[2 * i + 1];
            break;
        default:
            return std::nullopt;
    }
    return Color{static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                 static_cast<float>(bytes[2]) / 255.0f, static_cast<float>(bytes[3]) / 255.0f};
}

std::string Color::ToHtmlRGB() const {
    return fmt::format("{:02X}{:02X}{:02X}", ToByte(r), ToByte(g), ToByte(b));
}

std::string Color::ToHtmlRGBA() const {
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

void Color::RGBToHSV(Color color, float& h, float& s, float& v) {
    const float max = Mathf::Max({color.r, color.g, color.b});
    const float min = Mathf::Min({color.r, color.g, color.b});
    const float delta = max - min;
    v = max;
    // Black has no largest channel to divide by, so its saturation is set to 0.
    s = max > 0.0f ? delta / max : 0.0f;
    // All channels are equal, so there is no hue to derive; 0 is reported and the division by
    // delta is avoided.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sixths;
    if (max == color.r)
        sixths = (color.g - color.b) / delta;
    else if (max == color.g)
        sixths = 2.0f + (color.b - color.r) / delta;
    else
        sixths = 4.0f + (color.r - color.g) / delta;
    // Red-dominant colours with more blue than green give a negative value, which wraps round: (1,
    // 0, 0.5) gives -0.5 sixths, so hue 0.917.
    h = Mathf::Repeat(sixths / 6.0f, 1.0f);
    // Wrapping a tiny negative value can round to exactly 1, the same hue as 0, so the result is
    // kept below 1.
    if (h >= 1.0f)
        h = 0.0f;
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0.0f)
        return {v, v, v, 1.0f};
    const float sixths = Mathf::Repeat(h, 1.0f) * 6.0f;
    // The clamp keeps the sector valid even if rounding brings sixths up to 6.
    const int sector = Mathf::Clamp(Mathf::FloorToInt(sixths), 0, 5);
    const float f = sixths - static_cast<float>(sector);
    // p is the lowest channel, q falls across the sector and t rises. For h = 0.5, s = 1, v = 1:
    // sector 3, f = 0, p = 0, q = 1, which gives (0, 1, 1), cyan.
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

}  // namespace engine
