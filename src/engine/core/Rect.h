#pragma once
// An axis-aligned rectangle from (x, y) with a width and height (canvas and screen space).
// Contains includes the min edges and excludes the max edges, so rects that tile a plane
// claim each point once.

#include "engine/core/Vector2.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    // For a negative width or height the min and max swap, so they always order correctly.
    constexpr float xMin() const { return width < 0.0f ? x + width : x; }
    constexpr float xMax() const { return width < 0.0f ? x : x + width; }
    constexpr float yMin() const { return height < 0.0f ? y + height : y; }
    constexpr float yMax() const { return height < 0.0f ? y : y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    constexpr bool Contains(Vector2 point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    // True when the two share some area; touching edges do not overlap.
    constexpr bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }

    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace engine
