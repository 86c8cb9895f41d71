// The parts of the screen that changed since the last present, in screen coordinates: a list
// of rectangles none of which overlaps another. A rectangle that overlaps others is merged with
// them into their bounding rectangle; ones that only touch or lie apart stay separate, so that
// two small changes far apart are shown as two small rectangles.
#pragma once

#include "platform/Geometry.h"

#include <span>
#include <vector>

namespace platform {

class DirtyArea {
public:
    // Beyond this many rectangles the whole list becomes its bounding rectangle.
    static constexpr std::size_t MaximumRectangles = 16;

    DirtyArea() = default;
    explicit DirtyArea(Rect area) { add(area); }

    void add(Rect area);
    void clear() { m_rectangles.clear(); }
    bool isEmpty() const { return m_rectangles.empty(); }
    Rect bounds() const;
    std::span<const Rect> rectangles() const { return m_rectangles; }

private:
    std::vector<Rect> m_rectangles;
};

} // namespace platform
