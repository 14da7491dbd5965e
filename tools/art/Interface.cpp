// Interface pieces in pixels: nine-slice panels and buttons (their corners stay inside the
// border the manifest gives) and the ammunition frames.
#include <algorithm>
#include <cmath>

#include "Painters.h"

namespace art {
namespace {

const Rgba kLine = Hex(0x3B2A2A);

// A rounded button: a darker lip below, a lighter top half, a thin dark rim.
std::unique_ptr<Canvas> Button(int w, int h, Rgba colour) {
    auto c = std::make_unique<Canvas>(w, h);
    const float r = std::min(w, h) * 0.3f;
    const Vec2 centre{w / 2.0f, h / 2.0f};
    const Vec2 half{w / 2.0f - 2, h / 2.0f - 2};
    c->Fill([=](Vec2 p) { return Box(p, centre, half, r); }, kLine);
    c->Fill([=](Vec2 p) { return Box(p, centre, half - Vec2{3, 3}, r - 3); }, Shade(colour, 0.72f));
    c->Fill([=](Vec2 p) { return Box(p, centre - Vec2{0, 4}, half - Vec2{3, 7}, r - 3); }, colour);
    c->Fill(
        [=](Vec2 p) {
            return std::max(Box(p, centre - Vec2{0, 4}, half - Vec2{7, 11}, r - 7),
                            p.y - h * 0.42f);
        },
        Shade(colour, 1.25f));
    return c;
}

// A white card with a soft shadow and a light rim.
std::unique_ptr<Canvas> Panel(int w, int h, Rgba colour, Rgba rim) {
    auto c = std::make_unique<Canvas>(w, h);
    const float r = std::min(w, h) * 0.22f;
    const Vec2 centre{w / 2.0f, h / 2.0f};
    const Vec2 half{w / 2.0f - 4, h / 2.0f - 4};
    for (int k = 4; k >= 1; --k)
        c->Fill(
            [=](Vec2 p) {
                return Box(p, centre + Vec2{0, 2}, half + Vec2{k * 0.5f, k * 0.5f}, r);
            },
            Hex(0x000000, 0.06f));
    c->Fill([=](Vec2 p) { return Box(p, centre, half, r); }, rim);
    c->Fill([=](Vec2 p) { return Box(p, centre, half - Vec2{4, 4}, r - 4); }, colour);
    return c;
}

// The frame over the ammunition meter: a dark bar split into `segments` equal cells.
std::unique_ptr<Canvas> AmmoFrame(int segments, int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 centre{w / 2.0f, h / 2.0f};
    c->Fill(
        [=](Vec2 p) {
            return Box(p, centre, {w / 2.0f - 0.5f, h / 2.0f - 0.5f}, h * 0.35f);
        },
        Hex(0xFFFFFF));
    c->Fill(
        [=](Vec2 p) {
            return Box(p, centre, {w / 2.0f - 2.5f, h / 2.0f - 2.5f}, h * 0.25f);
        },
        Hex(0x1E1A22, 0.85f));
    const float inner = w - 4.0f;
    for (int k = 1; k < segments; ++k) {
        const float x = 2.0f + inner * k / segments;
        c->Fill(
            [=](Vec2 p) {
                return Box(p, {x, h / 2.0f}, {1.0f, h / 2.0f - 1.5f});
            },
            Hex(0xFFFFFF));
    }
    return c;
}

}  // namespace

std::unique_ptr<Canvas> PaintInterface(const std::string& name, int width, int height) {
    if (name.rfind("texture/bulletMeterFrame", 0) == 0) {
        const int n = TrailingNumber(name);
        return n >= 1 && n <= 8 ? AmmoFrame(n, width, height) : nullptr;
    }
    if (name == "texture/button" || name == "texture/buttonCyan")
        return Button(width, height, Hex(0x19D3F5));
    if (name == "texture/buttonPink")
        return Button(width, height, Hex(0xFF5FA8));
    if (name == "texture/buttonYellow")
        return Button(width, height, Hex(0xFFC83D));
    if (name == "texture/buttonGreen")
        return Button(width, height, Hex(0x7ED957));
    if (name == "texture/buttonGrey")
        return Button(width, height, Hex(0xB8BCC8));
    if (name == "texture/panel")
        return Panel(width, height, Hex(0xFFFFFF), Hex(0xFFE3A3));
    if (name == "texture/panelDark")
        return Panel(width, height, Hex(0x2E3347, 0.92f), Hex(0x4A5270));
    if (name == "texture/bubble")
        return Panel(width, height, Hex(0xFFFFFF), Hex(0xFFFFFF));
    return nullptr;
}

}  // namespace art
