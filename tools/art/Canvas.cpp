/*
 * Draws shapes given as distance functions into an image of float colours and saves it as a PNG.
 * The constructor asks the map once per pixel for the point that pixel shows and keeps the
 * answers, so each later draw works on stored points. Drawing turns the distance at a point into a
 * coverage from 0 to 1 and blends the colour over what is there, so the order of calls decides
 * what lies on top. Rounding to 8 bits happens only on writing.
 */
#include "Canvas.h"

#include <png.h>
#include <algorithm>

namespace art {

// 0xFF8000 gives red 1, green 128/255 or about 0.502, and blue 0.
Rgba Hex(std::uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
            alpha};
}

// Alpha is mixed as well. t is not clamped, so values outside 0 to 1 go past the two colours.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A factor of 0.5 halves the channels, 1.25 goes a quarter of the way to white, and 2 or more
// gives white. Alpha is kept in both cases.
Rgba Shade(Rgba c, float factor) {
    if (factor <= 1.0f)
        return {c.r * factor, c.g * factor, c.b * factor, c.a};
    return Mix(c, {1, 1, 1, c.a}, std::min(factor - 1.0f, 1.0f));
}

float Circle(Vec2 p, Vec2 c, float r) {
    return Length(p - c) - r;
}

float Ellipse(Vec2 p, Vec2 c, float rx, float ry) {
    // Scaled circle distance, good enough near the rim for smoothing.
    const Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
    const float k = Length(q);
    // Away from the rim the value is only approximate: with rx 4 and ry 2, a point 6 to the right
    // of the centre gives 0.5 * 2 = 1, though the rim is 2 away. Both radii must be non-zero.
    return (k - 1.0f) * std::min(rx, ry);
}

// half is the full half size, rounded corners included: the box is shrunk by radius and the
// distance then reduced by it. With half (10, 5) and radius 2, a point 13 to the right gives d =
// (5, -3), and 5 - 2 = 3.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
    const Vec2 d{std::abs(p.x - c.x) - half.x + radius, std::abs(p.y - c.y) - half.y + radius};
    const Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
    // The first term measures outside the shrunken box and the second inside it; one of them is
    // zero at any point.
    return Length(outside) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float width) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    // h is the nearest place along the line, held between its ends, which makes the ends round.
    // The small floor avoids dividing by zero when a equals b, and the shape is then a dot of
    // diameter width.
    const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return Length(pa - ba * h) - width * 0.5f;
}

// Keeps the smallest squared distance to an edge and takes the root once at the end. Neighbouring
// points, the last and first included, must differ, because each edge's squared length is a
// divisor. Either winding order works.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        // Each edge that a sideways ray from p crosses flips the sign, so an odd number of
        // crossings means inside. Testing >= at one end and < at the other counts a corner level
        // with p only once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Polygon(p, {a, b, c});
}

namespace {

float Hash(int x, int y, int seed) {
    // Unsigned arithmetic wraps on overflow by definition, so the same cell and seed give the same
    // value each time.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits, which a float holds exactly, and scales them to 0 to 1.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

}  // namespace

float Noise(Vec2 p, int seed, int period) {
    // floor, unlike a plain cast, keeps negative points in the right cell: -0.25 belongs to cell
    // -1 with fraction 0.75.
    const int x0 = static_cast<int>(std::floor(p.x));
    const int y0 = static_cast<int>(std::floor(p.y));
    const float fx = p.x - x0;
    const float fy = p.y - y0;
    // With period 4, cell 4 becomes 0 and cell -1 becomes 3, so opposite edges of a tile share
    // their values. The added period is needed because % keeps the sign of a negative number.
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    auto at = [&](int x, int y) { return Hash(wrap(x), wrap(y), seed); };
    // This curve is flat at 0 and 1, so neighbouring cells join without a visible crease.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// points_ and mapped_ take their size from pixels_, so pixels_ must stay declared before them in
// the class.
Canvas::Canvas(int width, int height, Map map, float soft)
    : width_(width),
      height_(height),
      soft_(soft),
      pixels_(static_cast<std::size_t>(width) * height, Rgba{0, 0, 0, 0}),
      points_(pixels_.size()),
      mapped_(pixels_.size(), 0) {
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const std::size_t at = static_cast<std::size_t>(j) * width + i;
            mapped_[at] = map(i + 0.5f, j + 0.5f, points_[at]) ? 1 : 0;
        }
    }
}

Canvas::Canvas(int width, int height)
    : Canvas(
          width, height,
          [](float px, float py, Vec2& p) {
              p = {px, py};
              return true;
          },
          1.0f) {}

void Canvas::Clear(Rgba color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
}

void Canvas::Blend(std::size_t at, Rgba c, float coverage) {
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f)
        return;
    Rgba& d = pixels_[at];
    const float outA = a + d.a * (1 - a);
    if (outA <= 0.0f)
        return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void Canvas::Fill(const std::function<float(Vec2)>& sdf, Rgba color, Bounds bounds) {
    // Widens the bounds so that a tight box doesn't cut off the soft edge.
    const float pad = soft_ * 2;
    for (std::size_t at = 0; at < pixels_.size(); ++at) {
        if (!mapped_[at])
            continue;
        const Vec2 p = points_[at];
        if (p.x < bounds.x0 - pad || p.x > bounds.x1 + pad || p.y < bounds.y0 - pad ||
            p.y > bounds.y1 + pad)
            continue;
        const float d = sdf(p);
        // The edge is centred on distance 0: coverage is 0.5 there, full from soft_ / 2 inside and
        // zero from soft_ / 2 outside.
        const float coverage = std::clamp(0.5f - d / soft_, 0.0f, 1.0f);
        if (coverage > 0)
            Blend(at, color, coverage);
    }
}

void Canvas::FillOutlined(const std::function<float(Vec2)>& sdf, Rgba color, Rgba outline,
                          float width, Bounds bounds) {
    // The rim lies outside the shape, so the bounds must grow with it. The outline is filled under
    // the whole shape and so shows through a translucent colour.
    Bounds grown{bounds.x0 - width, bounds.y0 - width, bounds.x1 + width, bounds.y1 + width};
    Fill([&](Vec2 p) { return sdf(p) - width; }, outline, grown);
    Fill(sdf, color, bounds);
}

void Canvas::Paint(const std::function<Rgba(Vec2)>& colour, const std::function<float(Vec2)>& sdf) {
    for (std::size_t at = 0; at < pixels_.size(); ++at) {
        if (!mapped_[at])
            continue;
        const Vec2 p = points_[at];
        // With an empty sdf each mapped pixel is fully covered. colour is called only where
        // coverage is above zero.
        const float coverage = sdf ? std::clamp(0.5f - sdf(p) / soft_, 0.0f, 1.0f) : 1.0f;
        if (coverage > 0)
            Blend(at, colour(p), coverage);
    }
}

bool Canvas::WritePng(const std::string& file) const {
    std::vector<std::uint8_t> bytes(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& c = pixels_[i];
        const float v[4] = {c.r, c.g, c.b, c.a};
        // Clamping comes first because converting an out-of-range float to a byte is undefined.
        // Adding 0.5 rounds to nearest, so 0.5 becomes 128.
        for (int k = 0; k < 4; ++k)
            bytes[i * 4 + k] =
                static_cast<std::uint8_t>(std::clamp(v[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng the rows are tightly packed. The folder must already exist;
    // failure comes back as false.
    const bool ok = png_image_write_to_file(&image, file.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace art
