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

// The stick's base: a see-through dark disc in a white ring, with four direction notches.
std::unique_ptr<Canvas> StickBase(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const float r = std::min(w, h) / 2.0f - 3;
    c->Fill([=](Vec2 p) { return Circle(p, o, r); }, Hex(0xFFFFFF, 0.85f));
    c->Fill([=](Vec2 p) { return Circle(p, o, r - r * 0.07f); }, Hex(0x1B2440, 0.45f));
    c->Fill([=](Vec2 p) { return std::abs(Circle(p, o, r * 0.62f)) - 1.5f; }, Hex(0xFFFFFF, 0.3f));
    for (int k = 0; k < 4; ++k) {
        const float a = k * 1.5707964f;
        const Vec2 d{std::cos(a), std::sin(a)};
        const Vec2 tip = o + d * (r * 0.86f);
        const Vec2 side{-d.y, d.x};
        const Vec2 base = o + d * (r * 0.74f);
        c->Fill(
            [=](Vec2 p) {
                return Triangle(p, tip, base + side * (r * 0.09f), base - side * (r * 0.09f));
            },
            Hex(0xFFFFFF, 0.8f));
    }
    return c;
}

// The knob: a glossy cyan ball with a dark rim and a highlight.
std::unique_ptr<Canvas> StickKnob(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const float r = std::min(w, h) / 2.0f - 2;
    c->Fill([=](Vec2 p) { return Circle(p, o, r); }, kLine);
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.9f); }, Hex(0x0E9BC0));
    c->Fill([=](Vec2 p) { return Circle(p, o - Vec2{0, r * 0.06f}, r * 0.8f); }, Hex(0x19D3F5));
    c->Fill(
        [=](Vec2 p) {
            return Ellipse(p, o - Vec2{r * 0.22f, r * 0.38f}, r * 0.34f, r * 0.2f);
        },
        Hex(0xFFFFFF, 0.75f));
    return c;
}

// The attack zone: a red ring with a crosshair and a dot, clear in between so the stage shows.
std::unique_ptr<Canvas> AttackZone(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const float r = std::min(w, h) / 2.0f - 3;
    const Rgba red = Hex(0xFF4D6D);
    c->Fill([=](Vec2 p) { return Circle(p, o, r); }, Hex(0xFFFFFF, 0.9f));
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.95f); }, red);
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.84f); }, Hex(0xFF4D6D, 0.18f));
    c->Fill([=](Vec2 p) { return std::abs(Circle(p, o, r * 0.42f)) - r * 0.04f; }, red);
    for (int k = 0; k < 4; ++k) {
        const float a = k * 1.5707964f;
        const Vec2 d{std::cos(a), std::sin(a)};
        c->Fill(
            [=](Vec2 p) { return Segment(p, o + d * (r * 0.2f), o + d * (r * 0.7f), r * 0.045f); },
            Hex(0xFFFFFF));
    }
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.08f); }, Hex(0xFFFFFF));
    return c;
}

// The fire control's marker where a shot lands: a white ring with four ticks pointing in and a
// dot, each in a dark rim so that it reads on grass, walls and tanks alike.
std::unique_ptr<Canvas> TargetMarker(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const float r = std::min(w, h) / 2.0f - 3;
    const float ring = r * 0.7f;
    const auto paint = [&](float grow, Rgba colour) {
        c->Fill([=](Vec2 p) { return std::abs(Circle(p, o, ring)) - (r * 0.07f + grow); }, colour);
        for (int k = 0; k < 4; ++k) {
            const float a = k * 1.5707964f;
            const Vec2 d{std::cos(a), std::sin(a)};
            c->Fill(
                [=](Vec2 p) {
                    return Segment(p, o + d * (r * 0.4f), o + d * (r * 0.94f), r * 0.07f + grow);
                },
                colour);
        }
        c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.1f + grow); }, colour);
    };
    paint(3.0f, Hex(0x3B2A2A, 0.85f));
    paint(0.0f, Hex(0xFFFFFF));
    return c;
}

// The emoticon panel's button: a round yellow button with a smiling face.
std::unique_ptr<Canvas> EmoticonButton(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const float r = std::min(w, h) / 2.0f - 2;
    c->Fill([=](Vec2 p) { return Circle(p, o, r); }, kLine);
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.9f); }, Hex(0xE0A21E));
    c->Fill([=](Vec2 p) { return Circle(p, o - Vec2{0, r * 0.06f}, r * 0.8f); }, Hex(0xFFC83D));
    for (const float side : {-1.0f, 1.0f})
        c->Fill(
            [=](Vec2 p) {
                return Ellipse(p, o + Vec2{side * r * 0.28f, -r * 0.18f}, r * 0.09f, r * 0.14f);
            },
            kLine);
    c->Fill(
        [=](Vec2 p) {
            const float ring = std::abs(Circle(p, o + Vec2{0, r * 0.02f}, r * 0.42f)) - r * 0.06f;
            return std::max(ring, o.y + r * 0.14f - p.y);
        },
        kLine);
    return c;
}

// A plate behind the scores and the timer: dark glass in a light rim.
std::unique_ptr<Canvas> HeaderPlate(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const Vec2 half{w / 2.0f - 2, h / 2.0f - 2};
    const float r = h * 0.42f;
    c->Fill([=](Vec2 p) { return Box(p, o, half, r); }, Hex(0xFFFFFF, 0.9f));
    c->Fill([=](Vec2 p) { return Box(p, o, half - Vec2{5, 5}, r - 5); }, Hex(0x1B2440, 0.78f));
    c->Fill(
        [=](Vec2 p) {
            return std::max(Box(p, o, half - Vec2{9, 9}, r - 9), p.y - h * 0.45f);
        },
        Hex(0xFFFFFF, 0.1f));
    return c;
}

// The banner behind "Ready", "Go" and the match's end: a yellow ribbon with a dark rim.
std::unique_ptr<Canvas> BannerPlate(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const Vec2 half{w / 2.0f - 3, h / 2.0f - 3};
    const float r = h * 0.3f;
    c->Fill([=](Vec2 p) { return Box(p, o + Vec2{0, 4}, half, r); }, Hex(0x000000, 0.25f));
    c->Fill([=](Vec2 p) { return Box(p, o, half - Vec2{0, 3}, r); }, kLine);
    c->Fill([=](Vec2 p) { return Box(p, o, half - Vec2{5, 8}, r - 5); }, Hex(0xFF8A3D));
    c->Fill(
        [=](Vec2 p) {
            return Box(p, o - Vec2{0, 4}, half - Vec2{5, 12}, r - 5);
        },
        Hex(0xFFB238));
    c->Fill(
        [=](Vec2 p) {
            return std::max(Box(p, o - Vec2{0, 4}, half - Vec2{10, 16}, r - 9), p.y - h * 0.42f);
        },
        Hex(0xFFD76A));
    return c;
}

// The level meter's track: a dark groove in a light rim; its fill: a glossy green bar.
std::unique_ptr<Canvas> MeterBar(int w, int h, bool fill) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const Vec2 half{w / 2.0f - 1, h / 2.0f - 1};
    const float r = h / 2.0f - 1;
    if (!fill) {
        c->Fill([=](Vec2 p) { return Box(p, o, half, r); }, Hex(0xFFFFFF, 0.9f));
        c->Fill([=](Vec2 p) { return Box(p, o, half - Vec2{3, 3}, r - 3); }, Hex(0x1B2440, 0.85f));
        return c;
    }
    const Vec2 inner = half - Vec2{3, 3};
    c->Fill([=](Vec2 p) { return Box(p, o, inner, r - 3); }, Hex(0x4DB33A));
    c->Fill(
        [=](Vec2 p) {
            return Box(p, o - Vec2{0, 2}, inner - Vec2{0, 3}, r - 5);
        },
        Hex(0x7ED957));
    c->Fill(
        [=](Vec2 p) {
            return std::max(Box(p, o - Vec2{0, 2}, inner - Vec2{4, 5}, r - 8), p.y - h * 0.42f);
        },
        Hex(0xFFFFFF, 0.35f));
    return c;
}

// The level badge: a round yellow medal in a white ring and a dark rim, for the level number.
std::unique_ptr<Canvas> LevelBadge(int w, int h) {
    auto c = std::make_unique<Canvas>(w, h);
    const Vec2 o{w / 2.0f, h / 2.0f};
    const float r = std::min(w, h) / 2.0f - 2;
    c->Fill([=](Vec2 p) { return Circle(p, o + Vec2{0, 3}, r - 1); }, Hex(0x000000, 0.25f));
    c->Fill([=](Vec2 p) { return Circle(p, o, r - 2); }, kLine);
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.9f); }, Hex(0xFFFFFF));
    c->Fill([=](Vec2 p) { return Circle(p, o, r * 0.8f); }, Hex(0xE0A21E));
    c->Fill([=](Vec2 p) { return Circle(p, o - Vec2{0, r * 0.05f}, r * 0.72f); }, Hex(0xFFC83D));
    c->Fill(
        [=](Vec2 p) {
            return std::max(Circle(p, o - Vec2{0, r * 0.05f}, r * 0.64f), p.y - o.y + r * 0.1f);
        },
        Hex(0xFFFFFF, 0.3f));
    return c;
}

// The edge of the screen going red when hurt: full at the edge, clear towards the middle.
std::unique_ptr<Canvas> DamageFrame(int w, int h, bool fromTop) {
    auto c = std::make_unique<Canvas>(w, h);
    for (int j = 0; j < h; ++j) {
        const float t = fromTop ? 1.0f - (j + 0.5f) / h : (j + 0.5f) / h;
        const float a = t * t;
        c->Fill([=](Vec2 p) { return std::abs(p.y - (j + 0.5f)) - 0.5f; }, Hex(0xFF2030, a),
                {0, static_cast<float>(j), static_cast<float>(w), static_cast<float>(j + 1)});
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
    if (name == "texture/stickBase")
        return StickBase(width, height);
    if (name == "texture/stickKnob")
        return StickKnob(width, height);
    if (name == "texture/attackZone")
        return AttackZone(width, height);
    if (name == "texture/target")
        return TargetMarker(width, height);
    if (name == "texture/emoticonButton")
        return EmoticonButton(width, height);
    if (name == "texture/headerPlate")
        return HeaderPlate(width, height);
    if (name == "texture/bannerPlate")
        return BannerPlate(width, height);
    if (name == "texture/damageTop" || name == "texture/damageBottom")
        return DamageFrame(width, height, name == "texture/damageTop");
    if (name == "texture/meterTrack" || name == "texture/meterFill")
        return MeterBar(width, height, name == "texture/meterFill");
    if (name == "texture/levelBadge")
        return LevelBadge(width, height);
    if (name == "texture/bubble")
        return Panel(width, height, Hex(0xFFFFFF), Hex(0xFFFFFF));
    return nullptr;
}

}  // namespace art
