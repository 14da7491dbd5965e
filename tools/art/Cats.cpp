// Fourteen cats, drawn in face space (x right, y up, the head a unit circle) so the same face
// lands on the head sphere's wrap and on a flat icon.
#include <algorithm>
#include <array>
#include <cmath>

#include "Painters.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;

enum class Coat { Plain, Tabby, Calico, Points, Tuxedo, Spots, Tortie };

struct CatLook {
    Rgba fur;
    Rgba marks;  // stripes, patches, points
    Coat coat;
    Rgba eyes;
    bool whiteMuzzle;
    Rgba third = Hex(0x000000, 0);  // calico's third colour
};

const std::array<CatLook, 14> kCats = {{
    {Hex(0xFFA64D), Hex(0xE0701F), Coat::Tabby, Hex(0x7BC043), true},                  // Tama
    {Hex(0xFFFFFF), Hex(0xF49A3C), Coat::Calico, Hex(0xE8B923), true, Hex(0x3A3030)},  // Mike
    {Hex(0x33303A), Hex(0x24212A), Coat::Plain, Hex(0xFFD23F), false},                 // Kuro
    {Hex(0xFFFFFF), Hex(0xEDEFF5), Coat::Plain, Hex(0x4FA3F7), false},                 // Shiro
    {Hex(0xC98B55), Hex(0x6B4427), Coat::Tabby, Hex(0xF2C230), true},                  // Tora
    {Hex(0x4A3A34), Hex(0xE08A3C), Coat::Tortie, Hex(0xF0B42A), false},                // Sabi
    {Hex(0x2E2B33), Hex(0xFFFFFF), Coat::Tuxedo, Hex(0x9BD45A), true},                 // Hachi
    {Hex(0xFFD3C2), Hex(0xF7A99A), Coat::Spots, Hex(0x5DB7E8), true},                  // Momo
    {Hex(0x8FA3B8), Hex(0x73879C), Coat::Plain, Hex(0x6DDB8C), false},                 // Sora
    {Hex(0xFFF1DC), Hex(0x5C4033), Coat::Points, Hex(0x3F8EF0), false},                // Kiki
    {Hex(0xC7CCD4), Hex(0x6E7480), Coat::Tabby, Hex(0x4CC9A0), true},                  // Luna
    {Hex(0xFFC233), Hex(0xE8912A), Coat::Spots, Hex(0x66B84A), true},                  // Leo
    {Hex(0x8A5A3C), Hex(0x6A412A), Coat::Plain, Hex(0xF4C542), true},                  // Coco
    {Hex(0xFFE9B8), Hex(0xF2B45A), Coat::Calico, Hex(0x4FA3F7), true, Hex(0x9C6B45)},  // Nana
}};

const Rgba kLine = Hex(0x3B2A2A);
const Rgba kPink = Hex(0xFF8FA8);
const Rgba kInnerEar = Hex(0xFFB3C4);

struct Dir {
    float x, y, z;
};

// Face-space points of the back half are stored shifted by kBack, so features skip them and
// the coat can still tell front from back.
constexpr float kBack = 100.0f;

Dir DirectionOf(Vec2 p) {
    const bool back = p.x > kBack * 0.5f;
    const float x = back ? p.x - kBack : p.x;
    const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - p.y * p.y));
    return {x, p.y, back ? -z : z};
}

float Step(float edge, float v, float width = 0.04f) {
    return std::clamp((v - edge) / width + 0.5f, 0.0f, 1.0f);
}

Rgba CoatAt(const CatLook& cat, Vec2 p) {
    const Dir d = DirectionOf(p);
    const bool front = d.z >= 0;
    switch (cat.coat) {
        case Coat::Plain: {
            // A lighter chest and chin keep a one-colour cat from looking flat.
            const float chin = std::clamp((-d.y - 0.35f) * 2.0f, 0.0f, 1.0f);
            const float light = cat.fur.r + cat.fur.g + cat.fur.b > 1.2f ? 1.0f : 0.25f;
            return Mix(cat.fur, Shade(cat.fur, 1.2f), chin * light * (front ? 1.0f : 0.3f));
        }
        case Coat::Tabby: {
            const float around = std::atan2(d.x, d.z);
            const float wobble = Noise({d.x * 3 + 7, d.y * 3 + d.z * 2}, 3) * 1.2f;
            const float band = std::sin(around * 9.0f + wobble * 2.0f + d.y * 2.0f);
            // The face stays clear but for the forehead marks.
            float stripe = Step(0.55f, band, 0.12f) * (1.0f - (front ? Step(0.45f, d.z, 0.1f) : 0));
            if (front && d.y > 0.4f && d.y < 0.75f && std::abs(d.x) < 0.3f && d.z > 0.45f) {
                const float m = std::abs(std::sin(d.x * 15.7f));
                stripe = std::max(stripe, Step(0.8f, m, 0.1f));
            }
            return Mix(cat.fur, cat.marks, stripe);
        }
        case Coat::Calico:
        case Coat::Tortie: {
            const float scale = cat.coat == Coat::Calico ? 2.2f : 5.0f;
            const float a = Noise({d.x * scale + 11, d.y * scale + d.z * 1.7f * scale}, 17);
            const float b = Noise({d.z * scale + 3, d.y * scale - d.x * 1.3f * scale}, 29);
            float ka = Step(0.58f, a, 0.03f);
            float kb = Step(cat.coat == Coat::Calico ? 0.62f : 0.55f, b, 0.03f);
            if (cat.coat == Coat::Calico && front) {
                // A clear face below the eyes.
                const float face =
                    1.0f - Step(0.0f, Ellipse({d.x, d.y}, {0, -0.25f}, 0.62f, 0.5f), 0.06f);
                ka *= 1.0f - face;
                kb *= 1.0f - face;
            }
            Rgba c = Mix(cat.fur, cat.marks, ka);
            return Mix(c, cat.coat == Coat::Calico ? cat.third : Shade(cat.marks, 0.8f), kb);
        }
        case Coat::Points: {
            // Dark mask round the muzzle, dark ears and back of the head.
            const float mask =
                front ? std::clamp(1.2f - Length({d.x, d.y + 0.25f}) * 2.0f, 0.0f, 1.0f) : 0.0f;
            const float top = std::clamp((d.y - 0.7f) * 4.0f, 0.0f, 1.0f);
            return Mix(cat.fur, cat.marks, std::max(mask * 0.85f, top * 0.7f));
        }
        case Coat::Tuxedo: {
            // Black above, white below, the white rising in a V between the eyes.
            const float belly = Step(0.55f, -d.y, 0.06f);
            if (!front)
                return Mix(cat.fur, cat.marks, belly);
            const float edge = std::min(-0.1f + (0.5f - std::abs(d.x)) * 1.6f, 0.3f);
            const float white =
                Step(0.0f, edge - d.y, 0.05f) * Step(0.0f, 0.62f - std::abs(d.x), 0.05f);
            return Mix(cat.fur, cat.marks, std::max(white, belly));
        }
        case Coat::Spots: {
            const float s = Noise({d.x * 4.5f + 5, d.y * 4.5f + d.z * 4.0f}, 41);
            const float spot =
                Step(0.66f, s, 0.03f) * (front ? 1.0f - Step(0.6f, d.z, 0.08f) : 1.0f);
            return Mix(cat.fur, cat.marks, spot);
        }
    }
    return cat.fur;
}

Rgba OuterEar(const CatLook& cat) {
    return cat.coat == Coat::Points ? cat.marks : cat.fur;
}

// The icon's ears, above the face.
void DrawEars(Canvas& c, const CatLook& cat) {
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 base1{side * 0.28f, 0.72f};
        const Vec2 base2{side * 0.86f, 0.38f};
        const Vec2 tip{side * 0.78f, 1.12f};
        auto ear = [=](Vec2 p) { return Triangle(p, base1, tip, base2) - 0.04f; };
        c.FillOutlined(ear, OuterEar(cat), kLine, 0.045f);
        const Vec2 center = (base1 + base2 + tip) * (1.0f / 3.0f);
        auto inner = [=](Vec2 p) {
            const Vec2 q = center + (p - center) * 1.75f;
            return Triangle(q, base1, tip, base2);
        };
        c.Fill(inner, kInnerEar);
    }
}

// The head mesh's ears are cones whose texture is the band v 0.012 (base) to 0.07 (tip) of
// the wrap, all the way round: the front half of each cone (u within a quarter turn of 0)
// shows the inner ear, narrowing to the tip. The band lies under the chin, where the turret
// hides the head.
constexpr float kEarBandBase = 0.012f;
constexpr float kEarBandTip = 0.07f;

void PaintEarBand(Canvas& c, const CatLook& cat) {
    const Rgba outer = OuterEar(cat);
    const float bandTop = -std::cos(kPi * kEarBandTip * 1.15f);  // a little above, for blending
    c.Paint(
        [&](Vec2 p) {
            const Dir d = DirectionOf(p);
            const float v = 1.0f - std::acos(std::clamp(d.y, -1.0f, 1.0f)) / kPi;
            const float t =
                std::clamp((v - kEarBandBase) / (kEarBandTip - kEarBandBase), 0.0f, 1.0f);
            const float around = std::abs(std::atan2(d.x, d.z));  // 0 at the cone's front
            const float inner =
                Step(0.0f, 1.05f * (1.0f - t) - around, 0.12f) * Step(0.0f, 0.9f - t, 0.08f);
            const Rgba rim =
                Mix(outer, Shade(outer, 0.82f), std::clamp((t - 0.7f) * 3.0f, 0.0f, 1.0f));
            return Mix(rim, kInnerEar, inner);
        },
        [=](Vec2 p) { return DirectionOf(p).y - bandTop; });
}

void DrawFace(Canvas& c, const CatLook& cat) {
    // Muzzle: two soft cheeks under the nose.
    const Rgba muzzle = cat.whiteMuzzle ? Hex(0xFFFFFF) : Shade(CoatAt(cat, {0, -0.3f}), 1.18f);
    for (float side : {-1.0f, 1.0f})
        c.Fill(
            [=](Vec2 p) {
                return Ellipse(p, {side * 0.17f, -0.33f}, 0.22f, 0.17f);
            },
            muzzle, {-0.5f, -0.6f, 0.5f, -0.1f});
    // Blush.
    for (float side : {-1.0f, 1.0f})
        c.Fill(
            [=](Vec2 p) {
                return Ellipse(p, {side * 0.5f, -0.22f}, 0.12f, 0.07f);
            },
            Hex(0xFF7FA0, 0.45f));
    // Eyes: outline, iris, tall pupil, two highlights.
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 e{side * 0.33f, 0.08f};
        c.FillOutlined([=](Vec2 p) { return Ellipse(p, e, 0.15f, 0.18f); }, cat.eyes, kLine, 0.03f,
                       {e.x - 0.2f, e.y - 0.23f, e.x + 0.2f, e.y + 0.23f});
        c.Fill(
            [=](Vec2 p) {
                return Ellipse(p, e + Vec2{0, 0.06f}, 0.12f, 0.1f);
            },
            Shade(cat.eyes, 1.25f));
        c.Fill(
            [=](Vec2 p) {
                return Ellipse(p, e + Vec2{0, -0.01f}, 0.065f, 0.15f);
            },
            Hex(0x1E1A22));
        c.Fill([=](Vec2 p) { return Circle(p, e + Vec2{0.05f, 0.07f}, 0.045f); }, Hex(0xFFFFFF));
        c.Fill(
            [=](Vec2 p) {
                return Circle(p, e + Vec2{-0.04f, -0.08f}, 0.022f);
            },
            Hex(0xFFFFFF, 0.9f));
    }
    // Nose and mouth.
    c.FillOutlined(
        [](Vec2 p) {
            return Triangle(p, {-0.075f, -0.17f}, {0.075f, -0.17f}, {0, -0.25f}) - 0.02f;
        },
        kPink, kLine, 0.012f);
    for (float side : {-1.0f, 1.0f}) {
        c.Fill(
            [=](Vec2 p) {
                const Vec2 centre{side * 0.075f, -0.3f};
                const float ring = std::abs(Length(p - centre) - 0.075f) - 0.013f;
                return p.y < -0.3f ? ring : 1.0f;  // the lower half of a ring
            },
            kLine, {-0.2f, -0.42f, 0.2f, -0.26f});
    }
    c.Fill([](Vec2 p) { return Segment(p, {0, -0.26f}, {0, -0.31f}, 0.026f); }, kLine);
    // Whiskers.
    for (float side : {-1.0f, 1.0f}) {
        for (int k = -1; k <= 1; ++k) {
            const Vec2 from{side * 0.36f, -0.3f + k * 0.05f};
            const Vec2 to{side * 0.86f, -0.25f + k * 0.13f};
            c.Fill([=](Vec2 p) { return Segment(p, from, to, 0.018f); }, Hex(0x3B2A2A, 0.85f));
        }
    }
}

}  // namespace

std::unique_ptr<Canvas> PaintCat(const std::string& name, int width, int height) {
    const bool icon = name.rfind("icon/cat", 0) == 0;
    if (!icon && name.rfind("cat/cat", 0) != 0)
        return nullptr;
    const int n = TrailingNumber(name);
    if (n < 1 || n > static_cast<int>(kCats.size()))
        return nullptr;
    const CatLook& cat = kCats[static_cast<std::size_t>(n - 1)];

    if (icon) {
        // The face fills the square with room for the ears; 2.4 face units across.
        const float span = 2.4f;
        auto map = [=](float px, float py, Vec2& p) {
            p = {(px / width - 0.5f) * span, (0.5f - py / height) * span + 0.12f};
            return true;
        };
        auto canvas = std::make_unique<Canvas>(width, height, map, span / width * 1.2f);
        DrawEars(*canvas, cat);
        const auto head = [](Vec2 p) { return Ellipse(p, {0, 0}, 1.0f, 0.88f); };
        canvas->Fill([&](Vec2 p) { return head(p) - 0.05f; }, kLine);
        canvas->Paint([&](Vec2 p) { return CoatAt(cat, {p.x, p.y / 0.88f}); }, head);
        DrawFace(*canvas, cat);
        return canvas;
    }

    // The head sphere's wrap: u goes round from the front (+z) towards +x, v from the bottom.
    auto map = [=](float px, float py, Vec2& p) {
        const float a = 2.0f * kPi * px / width;
        const float theta = kPi * py / height;
        const float x = std::sin(theta) * std::sin(a);
        const float y = std::cos(theta);
        const float z = std::sin(theta) * std::cos(a);
        // Seen from the front the cat's right (+x) is on the viewer's left.
        p = {z >= 0 ? -x : -x + kBack, y};
        return true;
    };
    auto canvas = std::make_unique<Canvas>(width, height, map, 0.012f);
    canvas->Paint([&](Vec2 p) { return CoatAt(cat, p); });
    PaintEarBand(*canvas, cat);
    DrawFace(*canvas, cat);
    return canvas;
}

}  // namespace art
