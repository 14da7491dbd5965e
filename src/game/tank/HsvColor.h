#pragma once
// A colour in HSV with whole-number channels: hue in degrees 0..359, saturation and value
// 0..255. The hull is shaded by offsetting its team colour here, so a darker or lighter hull
// keeps its hue.

#include "engine/core/Color.h"

namespace zephurra {

struct HsvColor {
    int h = 0;
    int s = 0;
    int v = 0;

    // Alpha is dropped.
    static HsvColor FromColor(engine::Color color);
    // Alpha 1.
    engine::Color ToColor() const;

    // The colour with the offsets added: hue wraps modulo 360, saturation and value are
    // clamped to 0..255. The result is opaque.
    static engine::Color Offset(engine::Color color, int offsetH, int offsetS, int offsetV);
};

}  // namespace zephurra
