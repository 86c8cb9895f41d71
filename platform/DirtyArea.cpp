#include "platform/DirtyArea.h"

#include <algorithm>

namespace platform {

void DirtyArea::add(Rect area) {
    if (area.isEmpty())
        return;
    // Merging can make the merged rectangle overlap one it did not overlap before: repeat
    // until none does.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto other = m_rectangles.begin(); other != m_rectangles.end(); ++other) {
            if (other->intersected(area).isEmpty())
                continue;
            area = area.united(*other);
            m_rectangles.erase(other);
            merged = true;
            break;
        }
    }
    m_rectangles.push_back(area);
    if (m_rectangles.size() > MaximumRectangles) {
        const Rect all = bounds();
        m_rectangles.assign(1, all);
    }
}

Rect DirtyArea::bounds() const {
    Rect all;
    for (const Rect& area : m_rectangles)
        all = all.united(area);
    return all;
}

} // namespace platform
