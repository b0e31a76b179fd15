#pragma once
// Axis-aligned rectangle: x, y is the minimum corner; width and height grow from it
// (screen viewports, UI clipping, hit boxes).

#include "engine/math/Vector2.h"

namespace eng {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    constexpr float XMin() const { return width < 0 ? x + width : x; }
    constexpr float XMax() const { return width < 0 ? x : x + width; }
    constexpr float YMin() const { return height < 0 ? y + height : y; }
    constexpr float YMax() const { return height < 0 ? y : y + height; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 Size() const { return {width, height}; }

    // Minimum edges inside, maximum edges outside, so rects that share an edge never both
    // claim a point on it. A negative width or height is read as the same area flipped.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
    }
    constexpr bool Overlaps(const Rect& o) const {
        return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

} // namespace eng
