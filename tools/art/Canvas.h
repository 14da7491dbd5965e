#pragma once
// Canvas: an RGBA image painted with shapes given by signed distances (negative inside), each
// edge smoothed over about a pixel. Every pixel carries the point it shows in the painter's own
// space (a face, a tile, pixels), so one painter draws on a flat icon and on a sphere's wrap.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct Vec2 {
    float x = 0;
    float y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a) {
    return std::sqrt(Dot(a, a));
}

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
// From 0xRRGGBB.
Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Shade(Rgba c, float factor);  // factor < 1 darker, > 1 lighter (towards white)

// Signed distances.
float Circle(Vec2 p, Vec2 c, float r);
float Ellipse(Vec2 p, Vec2 c, float rx, float ry);
float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0);
float Segment(Vec2 p, Vec2 a, Vec2 b, float width);
float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c);
float Polygon(Vec2 p, const std::vector<Vec2>& points);
// Smooth value noise in about [0, 1], tiling with `period` cells when period > 0.
float Noise(Vec2 p, int seed, int period = 0);

struct Bounds {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
};

class Canvas {
  public:
    // Pixel (i, j), j from the top, shows point map(i + 0.5, j + 0.5); `soft` is the width of an
    // edge in the painter's units; pixels where map answers false stay untouched.
    using Map = std::function<bool(float px, float py, Vec2& point)>;
    Canvas(int width, int height, Map map, float soft);
    // Pixels map to themselves (y down).
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    void Clear(Rgba color);
    // Paints colour where sdf < 0, within bounds (a speed-up; the sdf still decides).
    void Fill(const std::function<float(Vec2)>& sdf, Rgba color, Bounds bounds = {});
    // A dark rim `width` wide around the shape, then the shape.
    void FillOutlined(const std::function<float(Vec2)>& sdf, Rgba color, Rgba outline, float width,
                      Bounds bounds = {});
    // Paints colour(point) on every mapped pixel, scaled by the shape's coverage when given.
    void Paint(const std::function<Rgba(Vec2)>& colour, const std::function<float(Vec2)>& sdf = {});

    bool WritePng(const std::string& file) const;

  private:
    void Blend(std::size_t at, Rgba c, float coverage);

    int width_;
    int height_;
    float soft_;
    std::vector<Rgba> pixels_;
    std::vector<Vec2> points_;
    std::vector<std::uint8_t> mapped_;
};

}  // namespace art
