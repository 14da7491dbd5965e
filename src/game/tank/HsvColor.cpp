/*
 * Converts engine colours to whole-number HSV and back, and shifts a colour by adding offsets in
 * between.
 */
#include "game/tank/HsvColor.h"

#include "engine/core/Mathf.h"

namespace zephurra {

HsvColor HsvColor::FromColor(engine::Color color) {
    float h = 0.0f;
    float s = 0.0f;
    float v = 0.0f;
    engine::Color::RGBToHSV(color, h, s, v);
    HsvColor hsv;
    // Rounding can reach 360, as 0.999 * 360 = 359.64 does; the remainder turns that into 0.
    hsv.h = engine::Mathf::RoundToInt(h * 360.0f) % 360;
    hsv.s = engine::Mathf::Clamp(engine::Mathf::RoundToInt(s * 255.0f), 0, 255);
    hsv.v = engine::Mathf::Clamp(engine::Mathf::RoundToInt(v * 255.0f), 0, 255);
    return hsv;
}

engine::Color HsvColor::ToColor() const {
    return engine::Color::HSVToRGB(static_cast<float>(h) / 360.0f, static_cast<float>(s) / 255.0f,
                                   static_cast<float>(v) / 255.0f);
}

engine::Color HsvColor::Offset(engine::Color color, int offsetH, int offsetS, int offsetV) {
    HsvColor hsv = FromColor(color);
    // The % operator keeps the sign: 10 - 30 gives -20, and adding 360 brings it to 340.
    hsv.h = ((hsv.h + offsetH) % 360 + 360) % 360;
    hsv.s = engine::Mathf::Clamp(hsv.s + offsetS, 0, 255);
    hsv.v = engine::Mathf::Clamp(hsv.v + offsetV, 0, 255);
    return hsv.ToColor();
}

}  // namespace zephurra
