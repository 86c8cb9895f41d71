// Integer points, sizes and rectangles in pixels: x to the right, y downwards.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(Point, Point) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Point operator*(Point a, int factor) { return {a.x * factor, a.y * factor}; }
};

struct Size {
    int width = 0;
    int height = 0;

    friend bool operator==(Size, Size) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(Point point) const {
        return point.x >= x && point.x < right() && point.y >= y && point.y < bottom();
    }
    Rect intersected(const Rect& other) const {
        const int left = std::max(x, other.x);
        const int top = std::max(y, other.y);
        const int newRight = std::min(right(), other.right());
        const int newBottom = std::min(bottom(), other.bottom());
        if (newRight <= left || newBottom <= top)
            return {};
        return {left, top, newRight - left, newBottom - top};
    }
    Rect translated(Point offset) const { return {x + offset.x, y + offset.y, width, height}; }
    // Smaller by `by` pixels on every side.
    Rect shrunk(int by) const { return {x + by, y + by, width - 2 * by, height - 2 * by}; }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& other) const {
        if (other.isEmpty())
            return *this;
        if (isEmpty())
            return other;
        const int left = std::min(x, other.x);
        const int top = std::min(y, other.y);
        return {left, top, std::max(right(), other.right()) - left,
                std::max(bottom(), other.bottom()) - top};
    }
};

// The areas as pieces that only touch: each cut where an earlier one overlaps it, so that
// together they cover exactly what the areas cover.
std::vector<Rect> ApartPieces(std::span<const Rect> areas);

} // namespace platform
