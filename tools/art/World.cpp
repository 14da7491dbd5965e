// Tiling textures of the battlefield and the tank: ground, walls, blocks, crates, bushes,
// the hull, the track belt and the turret bands of the six weapon kinds. Tank textures are
// light greys: the team colour of the material tints them.
#include <algorithm>
#include <array>
#include <cmath>

#include "Painters.h"

namespace art {
namespace {

// [0, 1) both ways, y down; every motif repeats across the edges.
std::unique_ptr<Canvas> Tile(int width, int height) {
    // Both axes run from 0 to 1 whatever the canvas size, so on a canvas twice as wide as it is
    // high a circle comes out twice as wide as high.
    auto map = [=](float px, float py, Vec2& p) {
        p = {px / width, py / height};
        return true;
    };
    return std::make_unique<Canvas>(width, height, map, 1.2f / width);
}

// Subtracting the floor works for negative input too: -0.25 gives 0.75, where a remainder would
// stay negative.
float Wrapped(float v) {
    return v - std::floor(v);
}

std::unique_ptr<Canvas> Ground(int w, int h) {
    auto c = Tile(w, h);
    // Soft grass with a faint 4 x 4 board, so speed and distance read on the field.
    c->Paint([](Vec2 p) {
        // The weights 0.6 and 0.4 sum to 1, so n keeps the range of a single noise layer and can
        // drive Mix directly. The last argument repeats the layer's own scale, 8 or 32; change the
        // two together.
        const float n =
            Noise({p.x * 8, p.y * 8}, 7, 8) * 0.6f + Noise({p.x * 32, p.y * 32}, 9, 32) * 0.4f;
        Rgba base = Mix(Hex(0x9BE36A), Hex(0xB5EE7E), n);
        // Adding column and row numbers gives the board: (0.3, 0.1) is column 1, row 0, an odd
        // sum, so it stays light. As the count of squares is even, column 3 still differs in shade
        // from column 0 of the next tile; a 5 x 5 board would put two alike side by side at the
        // seam.
        const bool dark = (static_cast<int>(p.x * 4) + static_cast<int>(p.y * 4)) % 2 == 0;
        return dark ? Shade(base, 0.95f) : base;
    });
    for (int k = 0; k < 14; ++k) {
        const Vec2 at{Noise({k * 3.1f, 1.7f}, 3), Noise({2.3f, k * 2.9f}, 4)};
        for (int b = -1; b <= 1; ++b)
            c->Fill(
                [=](Vec2 p) {
                    // The blades start 0.012 apart and end 0.02 apart, which fans them out; y runs
                    // down, so -0.035 points the tips up. The rectangle given with the fill
                    // encloses the tuft and has to grow if the blades do.
                    return Segment(p, at + Vec2{b * 0.012f, 0}, at + Vec2{b * 0.02f, -0.035f},
                                   0.008f);
                },
                Hex(0x6FBF4A), {at.x - 0.05f, at.y - 0.06f, at.x + 0.05f, at.y + 0.01f});
    }
    return c;
}

std::unique_ptr<Canvas> Wall(int w, int h) {
    auto c = Tile(w, h);
    c->Clear(Hex(0xE9D8B4));
    // Four courses of bricks, every other one shifted by half a brick.
    for (int row = 0; row < 4; ++row) {
        // Starting at -1 fills the gap the shift leaves: in an odd row column -1 is centred on x =
        // 0 and column 1 on x = 1, so both edges show half a brick. In even rows columns -1 and 2
        // lie wholly outside the tile.
        for (int col = -1; col < 3; ++col) {
            const float x = (col + (row % 2) * 0.5f) / 2.0f;
            const Vec2 centre{x + 0.25f, row / 4.0f + 0.125f};
            const float tint = Noise({row * 1.3f, col * 2.1f}, 11);
            const Rgba brick = Mix(Hex(0xF28C5B), Hex(0xF6A66F), tint);
            // Box takes half sizes. A brick's cell is 0.5 by 0.25 and the brick 0.47 by 0.22,
            // which leaves 0.03 of the cleared mortar colour showing in both directions.
            c->Fill([=](Vec2 p) { return Box(p, centre, {0.235f, 0.11f}, 0.02f); }, brick);
            c->Fill(
                [=](Vec2 p) {
                    return Box(p, centre - Vec2{0, 0.07f}, {0.22f, 0.025f}, 0.01f);
                },
                Shade(brick, 1.2f));
        }
    }
    return c;
}

std::unique_ptr<Canvas> Block(int w, int h) {
    auto c = Tile(w, h);
    c->Clear(Hex(0x7F8FA6));
    c->Fill([](Vec2 p) { return Box(p, {0.5f, 0.5f}, {0.44f, 0.44f}, 0.04f); }, Hex(0x9FB0C8));
    // Moved down by 0.02, the inner panel leaves a rim of 0.10 above and 0.06 below, which makes
    // the plate look raised.
    c->Fill([](Vec2 p) { return Box(p, {0.5f, 0.52f}, {0.36f, 0.36f}, 0.03f); }, Hex(0x8C9DB5));
    for (float x : {0.14f, 0.86f})
        for (float y : {0.14f, 0.86f})
            c->Fill([=](Vec2 p) { return Circle(p, {x, y}, 0.035f); }, Hex(0x5E6B80));
    c->Fill([](Vec2 p) { return std::abs(p.x - p.y) - 0.03f; }, Hex(0xFFFFFF, 0.12f));
    return c;
}

std::unique_ptr<Canvas> Crate(int w, int h) {
    auto c = Tile(w, h);
    // Planks with a grain, a frame and a cross brace.
    c->Paint([](Vec2 p) {
        // Noise scaled 3 across and 40 down makes long streaks along x. With noise in 0 to 1,
        // grain runs from -0.5 to 1; the 0.5 and 0.25 below bring that to 0 to 0.75, a valid share
        // for Mix.
        const float grain = Noise({p.x * 3, p.y * 40}, 13) * 0.5f +
                            0.5f * std::sin(p.y * 90 + Noise({p.x * 6, p.y * 6}, 2) * 6);
        const float plank = std::abs(Wrapped(p.x * 4) - 0.5f) > 0.47f ? 0.8f : 1.0f;
        return Shade(Mix(Hex(0xD9A25F), Hex(0xE8B979), grain * 0.5f + 0.25f), plank);
    });
    const Rgba frame = Hex(0xA8713A);
    // Shape functions are negative inside, so the minus sign fills everything outside the box: a
    // frame 0.1 wide. It also covers the tile's edges, where the grain beneath, 90 radians of sine
    // from top to bottom, does not meet itself.
    c->Fill([](Vec2 p) { return -Box(p, {0.5f, 0.5f}, {0.4f, 0.4f}); }, frame);
    c->Fill([](Vec2 p) { return Segment(p, {0.12f, 0.12f}, {0.88f, 0.88f}, 0.11f); }, frame);
    c->Fill([](Vec2 p) { return Segment(p, {0.12f, 0.88f}, {0.88f, 0.12f}, 0.11f); }, frame);
    for (float x : {0.05f, 0.95f})
        for (float y : {0.05f, 0.95f})
            c->Fill([=](Vec2 p) { return Circle(p, {x, y}, 0.025f); }, Hex(0x6B4423));
    return c;
}

std::unique_ptr<Canvas> Bush(int w, int h) {
    auto c = Tile(w, h);
    c->Clear(Hex(0x3FA34D));
    // Overlapping round leaves, darker underneath, each with a light tip.
    for (int k = 0; k < 40; ++k) {
        const Vec2 at{Noise({k * 1.7f, 0.3f}, 21), Noise({0.7f, k * 1.9f}, 22)};
        const float r = 0.06f + 0.04f * Noise({k * 0.9f, 5.0f}, 23);
        const Rgba leaf = Mix(Hex(0x4CBB5A), Hex(0x7AD66B), Noise({k * 2.3f, 1.1f}, 24));
        // Nine copies, one whole tile apart, carry a leaf over the edges: a leaf at x = 0.98 with
        // r = 0.08 loses 0.06 on the right, and its copy at -0.02 draws that part on the left.
        // Finishing all nine before the next leaf keeps the stacking order the same on opposite
        // edges.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Vec2 c0 = at + Vec2{static_cast<float>(dx), static_cast<float>(dy)};
                c->Fill(
                    [=](Vec2 p) {
                        return Circle(p, c0 + Vec2{0, 0.015f}, r);
                    },
                    Hex(0x2E7D3A), {c0.x - r, c0.y - r, c0.x + r, c0.y + r + 0.02f});
                c->Fill([=](Vec2 p) { return Circle(p, c0, r); }, leaf,
                        {c0.x - r, c0.y - r, c0.x + r, c0.y + r});
                c->Fill(
                    [=](Vec2 p) {
                        return Circle(p, c0 - Vec2{r * 0.3f, r * 0.35f}, r * 0.35f);
                    },
                    Hex(0xB8F08F, 0.6f), {c0.x - r, c0.y - r, c0.x, c0.y});
            }
    }
    return c;
}

std::unique_ptr<Canvas> Hull(int w, int h) {
    auto c = Tile(w, h);
    c->Clear(Hex(0xF4F6F8));
    // Panel seams, a hatch and rivets: detail that survives the team tint.
    c->Fill([](Vec2 p) { return std::min(std::abs(p.x - 0.5f), std::abs(p.y - 0.5f)) - 0.006f; },
            Hex(0xB8C0CC));
    c->Fill([](Vec2 p) { return -Box(p, {0.5f, 0.5f}, {0.47f, 0.47f}); }, Hex(0xC9D0DA));
    // Rivets sit at odd sixteenths, 1/16 to 15/16, so the gap across the tile's edge is the same
    // 1/8 as between neighbours.
    for (int i = 0; i < 8; ++i)
        for (float y : {0.06f, 0.94f}) {
            const Vec2 at{(i + 0.5f) / 8, y};
            c->Fill([=](Vec2 p) { return Circle(p, at, 0.014f); }, Hex(0xA0A8B4));
        }
    c->Fill(
        [](Vec2 p) {
            return std::abs(Circle(p, {0.25f, 0.25f}, 0.12f)) - 0.01f;
        },
        Hex(0xB8C0CC));
    return c;
}

std::unique_ptr<Canvas> Belt(int w, int h) {
    auto c = Tile(w, h);
    c->Clear(Hex(0x3A3D45));
    // Chevron treads across the belt; the material scrolls them with the distance driven.
    for (int k = 0; k < 8; ++k) {
        const float y = (k + 0.5f) / 8;
        c->Fill(
            [=](Vec2 p) {
                // v is the height of the tread at this x: y in the middle of the belt and 0.075
                // further down at the sides, so the chevron points to the top of the texture.
                const float v = y + std::abs(p.x - 0.5f) * 0.15f;
                return std::abs(p.y - v) - 0.03f;
            },
            Hex(0x5A5F6B));
    }
    return c;
}

std::unique_ptr<Canvas> Turret(int kind, int w, int h) {
    auto c = Tile(w, h);
    c->Clear(Hex(0xF4F6F8));
    // A dark band round the turret with the weapon kind's emblem repeated on it.
    c->Fill([](Vec2 p) { return std::abs(p.y - 0.5f) - 0.16f; }, Hex(0x3B3F4A));
    const Rgba mark = Hex(0xFFFFFF);
    for (int k = 0; k < 4; ++k) {
        const Vec2 at{(k + 0.5f) / 4, 0.5f};
        // There is no default: another kind would give the band without an emblem. PaintWorld lets
        // only 0 to 5 through.
        switch (kind) {
            case 0:
                c->Fill([=](Vec2 p) { return Circle(p, at, 0.07f); }, mark);
                break;
            case 1:
                c->Fill(
                    [=](Vec2 p) {
                        // Returning 1, well outside the shape, drops the lower half of the ring
                        // and leaves an arch.
                        const float ring = std::abs(Circle(p, at + Vec2{0, 0.06f}, 0.09f)) - 0.015f;
                        return p.y < at.y + 0.06f ? ring : 1.0f;
                    },
                    mark);
                break;
            case 2:
                for (float dx : {-0.06f, 0.0f, 0.06f})
                    c->Fill([=](Vec2 p) { return Circle(p, at + Vec2{dx, 0}, 0.025f); }, mark);
                break;
            case 3:
                for (float dx : {-0.05f, 0.0f, 0.05f})
                    c->Fill(
                        [=](Vec2 p) {
                            return Box(p, at + Vec2{dx, 0}, {0.015f, 0.08f});
                        },
                        mark);
                break;
            case 4:
                c->Fill(
                    [=](Vec2 p) {
                        // The smaller of two distances joins shapes: here a ring and two crossed
                        // bars that stick out 0.03 beyond its radius.
                        return std::min(
                            std::abs(Circle(p, at, 0.08f)) - 0.012f,
                            std::min(Box(p, at, {0.11f, 0.012f}), Box(p, at, {0.012f, 0.11f})));
                    },
                    mark);
                break;
            case 5:
                c->Fill(
                    [=](Vec2 p) {
                        return std::min(Circle(p, at + Vec2{0, 0.04f}, 0.05f),
                                        Triangle(p, at + Vec2{-0.05f, 0.03f},
                                                 at + Vec2{0.05f, 0.03f}, at + Vec2{0.0f, -0.1f}));
                    },
                    Hex(0xFFB74D));
                break;
        }
    }
    return c;
}

}  // namespace

std::unique_ptr<Canvas> PaintWorld(const std::string& name, int width, int height) {
    if (name == "stage/ground")
        return Ground(width, height);
    if (name == "stage/wall")
        return Wall(width, height);
    if (name == "stage/block")
        return Block(width, height);
    if (name == "stage/crate")
        return Crate(width, height);
    if (name == "stage/bush")
        return Bush(width, height);
    if (name == "tank/hull")
        return Hull(width, height);
    if (name == "tank/belt")
        return Belt(width, height);
    // rfind with position 0 tests only the start of the name. A turret name without a number gives
    // -1 and fails the range check, as does tank/turret6, so both answer null.
    if (name.rfind("tank/turret", 0) == 0) {
        const int kind = TrailingNumber(name);
        return kind >= 0 && kind <= 5 ? Turret(kind, width, height) : nullptr;
    }
    return nullptr;
}

}  // namespace art
