// Decoration materials, emoticons and the small icons (gold, cans, lock, guns).
#include <algorithm>
#include <array>
#include <cmath>

#include "Painters.h"

namespace art {
namespace {

// Paints decoration materials, mood faces and small icons by laying flat shapes over each other on
// a fresh Canvas. PaintItem picks the painter by the start of the name, and the painter returns
// the finished canvas, or null for a name or number it doesn't know. Two helpers set the
// coordinates: materials are drawn in a tile with y down, faces and icons in a square with y up.
// Shapes are functions of a point that are negative inside, so min joins two shapes and max keeps
// their overlap. Later fills cover earlier ones, so the order of the calls is part of each
// picture.
constexpr float kPi = 3.14159265f;
const Rgba kLine = Hex(0x3B2A2A);

// Unit space: x, y in [-1, 1], y up.
std::unique_ptr<Canvas> UnitCanvas(int width, int height) {
    // The lambda copies width and height, so it holds no reference to this function's arguments.
    // Both axes are stretched to the same range, so a circle stays round only on a square canvas.
    auto map = [=](float px, float py, Vec2& p) {
        // Pixel rows run downwards, so y is flipped: py = 0 gives 1 and py = height gives -1.
        p = {(px / width) * 2 - 1, 1 - (py / height) * 2};
        return true;
    };
    // A pixel is 2 / width units across, so this last value is 1.2 pixels in unit space; at width
    // 64 it is 0.0375 against a pixel of 0.03125. It has to change along with the range in the
    // map.
    return std::make_unique<Canvas>(width, height, map, 2.4f / width);
}

// Tile space for wrapped materials: [0, 1) both ways, y down.
std::unique_ptr<Canvas> TileCanvas(int width, int height) {
    // There is no flip here, so a small y is the top row of the image, the reverse of UnitCanvas.
    auto map = [=](float px, float py, Vec2& p) {
        p = {px / width, py / height};
        return true;
    };
    // The tile is one unit wide, so 1.2 / width is again 1.2 pixels.
    return std::make_unique<Canvas>(width, height, map, 1.2f / width);
}

// A five-pointed star as a polygon of ten corners, 36 degrees apart, that alternate between the
// outer and the inner radius. With no turn the first tip lies towards larger y, which is up in
// unit space. The corner list is built anew for each point tested.
float Star(Vec2 p, Vec2 c, float outer, float inner, float turn = 0) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float a = turn + kPi / 2 + i * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        points.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return Polygon(p, points);
}

// A heart joined from two circles and a triangle, worked out at a fixed size around the origin.
// Its tip is at y = -1, so it stands upright only where y points up. The size must not be zero, as
// the point is divided by it.
float Heart(Vec2 p, Vec2 c, float size) {
    const Vec2 q = (p - c) * (1.0f / size);
    // The lobes have radius 0.52 with centres 0.5 from the middle, so they overlap slightly and
    // leave no slit between them.
    const float lobes = std::min(Circle(q, {-0.5f, 0.25f}, 0.52f), Circle(q, {0.5f, 0.25f}, 0.52f));
    const float point = Triangle(q, {-0.98f, 0.05f}, {0.98f, 0.05f}, {0, -1.0f});
    // The distance was measured in the scaled space, so it is multiplied back to the caller's
    // units; otherwise edge widths would change with the heart's size.
    return std::min(lobes, point) * size;
}

// Decoration materials: a base with a motif repeated over the wrap, readable at a few pixels.
std::unique_ptr<Canvas> Deco(int n, int width, int height) {
    // The canvas is made before n is checked; for an unknown number the default case returns null
    // and the canvas is freed.
    auto c = TileCanvas(width, height);
    // A count by count grid of dots, one at the middle of each cell. The shift moves odd rows
    // sideways by that fraction of a cell: with count 4 and shift 0.5 the first dot is at x =
    // 0.125 in row 0 and at 0.25 in row 1.
    auto dots = [&](Rgba colour, float radius, int count, float shift = 0) {
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < count; ++j) {
                const Vec2 at{(i + 0.5f + (j % 2) * shift) / count, (j + 0.5f) / count};
                // The box just encloses the dot, so it must grow with the radius or the dot would
                // be cut off.
                c->Fill([=](Vec2 p) { return Circle(p, at, radius); }, colour,
                        {at.x - radius, at.y - radius, at.x + radius, at.y + radius});
            }
    };
    // A stripe from y0 to y1: the larger of the two edge distances is negative only between them.
    // It doesn't depend on x, so it meets itself where the wrap closes.
    auto band = [&](float y0, float y1, Rgba colour) {
        c->Fill([=](Vec2 p) { return std::max(y0 - p.y, p.y - y1); }, colour);
    };
    switch (n) {
        case 1:  // ribbon: red with white polka dots
            c->Clear(Hex(0xFF4D6D));
            dots(Hex(0xFFFFFF), 0.05f, 4, 0.5f);
            break;
        case 2:  // top hat: black felt, a red band
            c->Clear(Hex(0x2B2B35));
            band(0.62f, 0.78f, Hex(0xE63946));
            band(0.0f, 0.04f, Hex(0x4A4A58));
            break;
        case 3:  // cap: blue panels, white seams, a yellow star
            c->Clear(Hex(0x2F80ED));
            for (int i = 0; i < 4; ++i) {
                const float x = i / 4.0f;
                c->Fill([=](Vec2 p) { return std::abs(p.x - x) - 0.008f; }, Hex(0xFFFFFF, 0.8f));
            }
            // Drawn after the seams, since the one at x = 0.5 runs right behind the star.
            c->Fill([](Vec2 p) { return Star(p, {0.5f, 0.55f}, 0.14f, 0.06f); }, Hex(0xFFD23F));
            break;
        case 4:  // crown: gold, jewels on a band, a zigzag rim
            c->Clear(Hex(0xFFC83D));
            band(0.55f, 0.75f, Hex(0xE8A317));
            for (int i = 0; i < 4; ++i) {
                // The jewels sit on the middle line of the band, 0.65 between 0.55 and 0.75, and
                // their radius of 0.06 keeps them inside it.
                const Vec2 at{(i + 0.5f) / 4, 0.65f};
                c->Fill([=](Vec2 p) { return Circle(p, at, 0.06f); },
                        i % 2 == 0 ? Hex(0xE63946) : Hex(0x3A86FF));
            }
            c->Fill(
                [](Vec2 p) {
                    // A triangle wave moves the lower edge of the rim: at x = 0 the wave is 0.125
                    // and the edge lies at y = 0.125, at x = 1/16 it is 0 and the edge drops to
                    // 0.25. Eight whole waves fit the tile, so the zigzag joins up at the seam.
                    return std::abs(std::fmod(p.x * 8, 1.0f) - 0.5f) * 0.25f - (0.25f - p.y);
                },
                Hex(0xFFE082));
            break;
        case 5:  // glasses: glossy dark with a highlight stripe
            c->Clear(Hex(0x263238));
            c->Fill([](Vec2 p) { return std::abs(p.x + p.y - 0.9f) - 0.06f; },
                    Hex(0xFFFFFF, 0.35f));
            band(0.0f, 0.08f, Hex(0xFF6B6B));
            break;
        case 6:  // helmet: olive with rivets and a white star
            c->Clear(Hex(0x7A8B3A));
            band(0.8f, 1.0f, Hex(0x5E6B2C));
            dots(Hex(0x4D5725), 0.025f, 8);
            c->Fill([](Vec2 p) { return Star(p, {0.5f, 0.45f}, 0.18f, 0.075f); }, Hex(0xFFFFFF));
            break;
        case 7:  // flower: pink petals round a yellow heart
            c->Clear(Hex(0xFFF3B0));
            for (int k = 0; k < 6; ++k) {
                const float a = k * kPi / 3;
                // Neighbouring petals have centres 0.2 apart and a radius of 0.15, so they overlap
                // into one ring. They stop 0.05 short of the middle, and the yellow disc drawn
                // next covers that gap.
                const Vec2 at{0.5f + std::cos(a) * 0.2f, 0.5f + std::sin(a) * 0.2f};
                c->Fill([=](Vec2 p) { return Circle(p, at, 0.15f); }, Hex(0xFF7EB6));
            }
            c->Fill([](Vec2 p) { return Circle(p, {0.5f, 0.5f}, 0.14f); }, Hex(0xFFC233));
            break;
        case 8:  // witch hat: purple with stars and a moon
            c->Clear(Hex(0x6A3FB5));
            for (int k = 0; k < 5; ++k) {
                // The stars are 0.2 apart with 0.1 left at each side, so the spacing stays even
                // across the seam; odd ones sit 0.35 lower.
                const Vec2 at{0.1f + k * 0.2f, 0.2f + (k % 2) * 0.35f};
                c->Fill([=](Vec2 p) { return Star(p, at, 0.07f, 0.03f); }, Hex(0xFFE066));
            }
            c->Fill(
                [](Vec2 p) {
                    // The negated second circle cuts a bite out of the first, which leaves a
                    // crescent.
                    return std::max(Circle(p, {0.5f, 0.8f}, 0.12f),
                                    -Circle(p, {0.56f, 0.77f}, 0.1f));
                },
                Hex(0xFFE066));
            // Comes last because the moon reaches down to y = 0.92 and the brim has to cover its
            // lower edge.
            band(0.9f, 1.0f, Hex(0x3D2370));
            break;
        case 9:  // headphones: red band, black ear cups
            c->Clear(Hex(0xF24E4E));
            for (float x : {0.25f, 0.75f}) {
                c->Fill([=](Vec2 p) { return Circle(p, {x, 0.5f}, 0.18f); }, Hex(0x222222));
                c->Fill([=](Vec2 p) { return Circle(p, {x, 0.5f}, 0.1f); }, Hex(0x555555));
            }
            break;
        case 10:  // bandana: red with white dots and little flowers
            c->Clear(Hex(0xD62839));
            dots(Hex(0xFFFFFF), 0.02f, 8, 0.5f);
            for (int k = 0; k < 4; ++k) {
                // The remainder and the quotient of k by 2 give column and row, so the four
                // flowers sit at 0.25 and 0.75 both ways.
                const Vec2 at{0.25f + (k % 2) * 0.5f, 0.25f + (k / 2) * 0.5f};
                for (int q = 0; q < 4; ++q) {
                    const Vec2 petal =
                        at + Vec2{std::cos(q * kPi / 2) * 0.04f, std::sin(q * kPi / 2) * 0.04f};
                    c->Fill([=](Vec2 p) { return Circle(p, petal, 0.035f); }, Hex(0xFFFFFF));
                }
            }
            break;
        case 11:  // scarf: knitted stripes
            c->Clear(Hex(0xFFFFFF));
            for (int k = 0; k < 4; ++k) {
                const float y = k / 4.0f;
                const Rgba colour = k % 2 == 0 ? Hex(0xE63946) : Hex(0x2A9D8F);
                c->Fill(
                    [=](Vec2 p) {
                        // The wave runs from 0 to 0.01 and is added to both edges, so each stripe
                        // swings between 0.125 and 0.105 in height. Sixteen whole waves fit the
                        // tile.
                        const float knit = std::abs(std::fmod(p.x * 16, 1.0f) - 0.5f) * 0.02f;
                        return std::max(y - p.y + knit, p.y - (y + 0.125f) + knit);
                    },
                    colour);
            }
            break;
        case 12:  // beret: wine-red felt with a soft grain
            // The felt needs Paint instead of Clear, since its colour is mixed anew at each point
            // from the noise.
            c->Paint([](Vec2 p) {
                const float g = Noise({p.x * 32, p.y * 32}, 5, 32);
                return Mix(Hex(0x9B2242), Hex(0xB8325A), g);
            });
            c->Fill([](Vec2 p) { return Circle(p, {0.5f, 0.08f}, 0.05f); }, Hex(0x5C1027));
            break;
        default:
            return nullptr;
    }
    return c;
}

// Emoticons: round cat faces with cat ears, one mood each.
std::unique_ptr<Canvas> Emoticon(int n, int width, int height) {
    // Emoticons count from 0, unlike the decorations, which start at 1.
    if (n < 0 || n > 4)
        return nullptr;
    auto c = UnitCanvas(width, height);
    const Rgba face = n == 3 ? Hex(0xFF6B5B) : Hex(0xFFD23F);
    for (float side : {-1.0f, 1.0f})
        c->FillOutlined(
            [=](Vec2 p) {
                return Triangle(p, {side * 0.25f, 0.55f}, {side * 0.75f, 0.95f},
                                {side * 0.8f, 0.3f}) -
                       0.03f;
            },
            face, kLine, 0.06f);
    // The head goes over the ears and hides their lower corners.
    c->FillOutlined(
        [](Vec2 p) {
            return Ellipse(p, {0, -0.08f}, 0.84f, 0.76f);
        },
        face, kLine, 0.06f);
    // The width w goes to Segment as it stands, whereas arc below halves its own w, so the same
    // number doesn't mean the same stroke in both.
    auto line = [&](Vec2 a, Vec2 b, float w = 0.07f) {
        c->Fill([=](Vec2 p) { return Segment(p, a, b, w); }, kLine);
    };
    // Half a ring, cut level through its centre: lower gives a smile, otherwise an arch for closed
    // eyes or a frown.
    auto arc = [&](Vec2 centre, float r, bool lower, float w = 0.07f) {
        c->Fill(
            [=](Vec2 p) {
                const float ring = std::abs(Length(p - centre) - r) - w * 0.5f;
                // The other half returns 1, a distance well outside the shape, so nothing is drawn
                // there.
                return (lower ? p.y < centre.y : p.y > centre.y) ? ring : 1.0f;
            },
            kLine);
    };
    switch (n) {
        case 0:  // happy: closed smiling eyes, open smile
            arc({-0.32f, 0.02f}, 0.14f, false);
            arc({0.32f, 0.02f}, 0.14f, false);
            c->FillOutlined(
                [](Vec2 p) {
                    // The max keeps only the part of the circle below y = -0.3, an open mouth with
                    // a flat top.
                    return std::max(Circle(p, {0, -0.3f}, 0.28f), p.y - (-0.3f));
                },
                Hex(0xE8505B), kLine, 0.05f);
            break;
        case 1:  // love: heart eyes
            for (float side : {-1.0f, 1.0f})
                c->FillOutlined(
                    [=](Vec2 p) {
                        return Heart(p, {side * 0.32f, 0.02f}, 0.17f);
                    },
                    Hex(0xFF3D6E), kLine, 0.03f);
            // Two small arcs with centres 0.2 apart and radius 0.1 meet at x = 0 and form the
            // cat's mouth.
            arc({-0.1f, -0.35f}, 0.1f, true);
            arc({0.1f, -0.35f}, 0.1f, true);
            break;
        case 2:  // crying: tears running down
            for (float side : {-1.0f, 1.0f}) {
                line({side * 0.45f, 0.12f}, {side * 0.2f, 0.02f});
                c->Fill(
                    [=](Vec2 p) {
                        return std::min(Ellipse(p, {side * 0.32f, -0.32f}, 0.09f, 0.26f), 1.0f);
                    },
                    Hex(0x4FC3F7));
            }
            arc({0, -0.5f}, 0.14f, false);
            break;
        case 3:  // angry: slanted brows, a frown, a vein mark
            for (float side : {-1.0f, 1.0f}) {
                // The outer end is higher than the inner one, 0.22 against 0.08, so the brows
                // slope down towards the nose.
                line({side * 0.52f, 0.22f}, {side * 0.14f, 0.08f}, 0.09f);
                c->Fill([=](Vec2 p) { return Circle(p, {side * 0.32f, -0.05f}, 0.08f); }, kLine);
            }
            arc({0, -0.55f}, 0.2f, false);
            for (int k = 0; k < 4; ++k) {
                // Four short strokes on the diagonals, each running outwards from 0.05 to 0.16
                // around one point.
                const float a = k * kPi / 2 + kPi / 4;
                line({0.5f + std::cos(a) * 0.05f, 0.55f + std::sin(a) * 0.05f},
                     {0.5f + std::cos(a) * 0.16f, 0.55f + std::sin(a) * 0.16f}, 0.06f);
            }
            break;
        case 4:  // surprised: round eyes, an O mouth
            for (float side : {-1.0f, 1.0f}) {
                c->FillOutlined(
                    [=](Vec2 p) {
                        return Circle(p, {side * 0.32f, 0.02f}, 0.13f);
                    },
                    Hex(0xFFFFFF), kLine, 0.04f);
                c->Fill([=](Vec2 p) { return Circle(p, {side * 0.32f, 0.02f}, 0.06f); }, kLine);
            }
            c->FillOutlined(
                [](Vec2 p) {
                    return Ellipse(p, {0, -0.38f}, 0.12f, 0.16f);
                },
                Hex(0xB83A4B), kLine, 0.04f);
            break;
    }
    // The blush is see-through, so it takes on the face colour beneath it, yellow or the angry
    // face's red.
    if (n != 2)
        for (float side : {-1.0f, 1.0f})
            c->Fill(
                [=](Vec2 p) {
                    return Ellipse(p, {side * 0.58f, -0.22f}, 0.13f, 0.08f);
                },
                Hex(0xFF7FA0, 0.55f));
    return c;
}

// Picks an icon by its exact name, or by prefix and number for the guns. Null means the name is
// not an icon, and the canvas made on the first line is then dropped.
std::unique_ptr<Canvas> Icon(const std::string& name, int width, int height) {
    auto c = UnitCanvas(width, height);
    if (name == "texture/iconGO") {  // gold coin
        c->FillOutlined(
            [](Vec2 p) {
                return Circle(p, {0, 0}, 0.86f);
            },
            Hex(0xF2A900), kLine, 0.07f);
        // Raised by 0.04, so the darker rim is 0.2 wide at the bottom and 0.12 at the top, which
        // gives the coin some thickness.
        c->Fill([](Vec2 p) { return Circle(p, {0, 0.04f}, 0.7f); }, Hex(0xFFD23F));
        c->Fill([](Vec2 p) { return Star(p, {0, 0.02f}, 0.42f, 0.18f); }, Hex(0xFFF3B0));
        c->Fill(
            [](Vec2 p) {
                return Ellipse(p, {-0.35f, 0.4f}, 0.15f, 0.08f);
            },
            Hex(0xFFFFFF, 0.7f));
        return c;
    }
    if (name == "texture/iconCA") {  // a can of cat food with a fish on the label
        c->FillOutlined(
            [](Vec2 p) {
                return Box(p, {0, -0.05f}, {0.7f, 0.62f}, 0.12f);
            },
            Hex(0xB0BEC5), kLine, 0.07f);
        c->Fill([](Vec2 p) { return Box(p, {0, -0.08f}, {0.7f, 0.4f}); }, Hex(0x29B6F6));
        c->Fill(
            [](Vec2 p) {
                // The tail's tip at x = 0.22 lies inside the body, which ends at 0.28, so the two
                // join without a gap.
                return std::min(Ellipse(p, {-0.08f, -0.08f}, 0.36f, 0.2f),
                                Triangle(p, {0.22f, -0.08f}, {0.5f, 0.14f}, {0.5f, -0.3f}));
            },
            Hex(0xFF8A65));
        c->Fill([](Vec2 p) { return Circle(p, {-0.28f, -0.04f}, 0.05f); }, kLine);
        // The lid is centred on the can's top edge, -0.05 + 0.62 = 0.57, and is drawn last to
        // cover it.
        c->Fill([](Vec2 p) { return Ellipse(p, {0, 0.57f}, 0.7f, 0.12f); }, Hex(0xECEFF1));
        return c;
    }
    if (name == "texture/iconLock") {
        // The shackle is a full ring; the body drawn next, with its top at 0.18, hides the lower
        // half.
        c->Fill([](Vec2 p) { return std::abs(Circle(p, {0, 0.22f}, 0.36f)) - 0.09f; }, kLine);
        c->FillOutlined(
            [](Vec2 p) {
                return Box(p, {0, -0.3f}, {0.62f, 0.48f}, 0.12f);
            },
            Hex(0xFFC233), kLine, 0.07f);
        c->Fill(
            [](Vec2 p) {
                return std::min(Circle(p, {0, -0.22f}, 0.12f), Box(p, {0, -0.42f}, {0.05f, 0.16f}));
            },
            kLine);
        return c;
    }
    const int gun = TrailingNumber(name);
    // The range check keeps gun - 1 inside the six colours and makes sure that one of the cases
    // below matches.
    if (name.rfind("icon/gun", 0) == 0 && gun >= 1 && gun <= 6) {
        // A round badge per weapon kind, in the shop's weapon colours.
        static const std::array<std::uint32_t, 6> colours = {0x4FC3F7, 0xFFB74D, 0xBA68C8,
                                                             0x81C784, 0xE57373, 0xFF8A65};
        c->FillOutlined(
            [](Vec2 p) {
                return Circle(p, {0, 0}, 0.86f);
            },
            Hex(colours[static_cast<std::size_t>(gun - 1)]), kLine, 0.07f);
        const Rgba w = Hex(0xFFFFFF);
        switch (gun) {
            case 1:  // cannon: one heavy shell
                // The corner radius equals the half width, so the ends of the shell are fully
                // round; the rapid gun's shells work the same way.
                c->Fill([](Vec2 p) { return Box(p, {0, 0}, {0.2f, 0.42f}, 0.2f); }, w);
                break;
            case 2:  // rapid: three small shells
                for (float x : {-0.36f, 0.0f, 0.36f})
                    c->Fill([=](Vec2 p) { return Box(p, {x, 0}, {0.1f, 0.3f}, 0.1f); }, w);
                break;
            case 3:  // shotgun: a spray of pellets
                for (int k = 0; k < 7; ++k) {
                    // The pellets fan out around straight up in steps of 0.32 radians: k = 3 is
                    // the middle one, while k = 0 and k = 6 lie 0.96 radians to either side.
                    const float a = kPi / 2 + (k - 3) * 0.32f;
                    const Vec2 at{std::cos(a) * 0.45f, std::sin(a) * 0.45f - 0.2f};
                    c->Fill([=](Vec2 p) { return Circle(p, at, 0.1f); }, w);
                }
                break;
            case 4:  // bomber: a lobbed arc onto a bomb
                c->Fill(
                    [](Vec2 p) {
                        const float ring = std::abs(Circle(p, {0.05f, -0.35f}, 0.55f)) - 0.05f;
                        // Only the ring above y = -0.2 is kept. Its right end, near x = 0.58,
                        // falls inside the bomb's circle, so the path runs into the bomb.
                        return p.y > -0.2f ? ring : 1.0f;
                    },
                    w);
                c->Fill([](Vec2 p) { return Circle(p, {0.45f, -0.3f}, 0.2f); }, w);
                break;
            case 5:  // sniper: a crosshair
                c->Fill([](Vec2 p) { return std::abs(Circle(p, {0, 0}, 0.45f)) - 0.06f; }, w);
                c->Fill(
                    [](Vec2 p) {
                        // The arms reach 0.6, past the ring's outer edge at 0.51, so they stick
                        // out on all four sides.
                        return std::min(Box(p, {0, 0}, {0.6f, 0.05f}),
                                        Box(p, {0, 0}, {0.05f, 0.6f}));
                    },
                    w);
                break;
            case 6:  // flamer: a flame
                c->Fill(
                    [](Vec2 p) {
                        // At y = -0.1 the circle is about 0.325 wide to each side, nearly the
                        // triangle's 0.33, so the sides run on without a step. The tip is off
                        // centre to make the flame lean.
                        return std::min(
                            Circle(p, {0, -0.2f}, 0.34f),
                            Triangle(p, {-0.33f, -0.1f}, {0.33f, -0.1f}, {0.05f, 0.62f}));
                    },
                    w);
                c->Fill([](Vec2 p) { return Circle(p, {0, -0.25f}, 0.16f); }, Hex(0xFFD23F));
                break;
        }
        return c;
    }
    return nullptr;
}

}  // namespace

// Chooses the painter by the start of the name. Names with neither prefix go to Icon, which
// returns null if it doesn't know them either.
std::unique_ptr<Canvas> PaintItem(const std::string& name, int width, int height) {
    const int n = TrailingNumber(name);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (name.rfind("deco/deco", 0) == 0)
        return Deco(n, width, height);
    if (name.rfind("emoticon/emoticon", 0) == 0)
        return Emoticon(n, width, height);
    return Icon(name, width, height);
}

}  // namespace art
