/*
 * Gathers the screen areas to redraw and hands them to the display. add() merges overlapping areas
 * into one, and beyond MaximumRectangles it keeps only their common bounds. present() composes
 * those areas, or the whole screen after a surface change, and keeps them for the next frame when
 * the display did not show them.
 */
#include "toolkit/Redraw.h"

#include <utility>

namespace platform {

void Redraw::add(Rect area) {
    if (area.isEmpty())
        return;
    // Merging can make the merged rectangle overlap one it did not overlap before: repeat
    // until none does.
    for (bool merged = true; merged;) {
        merged = false;
        // Restarts after every merge, since erasing invalidates the iterator.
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
        // Too many areas collapse into the one rectangle that covers them all.
        m_rectangles.assign(1, all);
    }
}

Rect Redraw::bounds() const {
    Rect all;
    for (const Rect& area : m_rectangles)
        all = all.united(area);
    return all;
}

void Redraw::present(Display& display, const Display::Composer& compose) {
    const Rect screen{0, 0, kPictureSize.width, kPictureSize.height};
    // Asked first: when it throws, nothing is lost for the next frame.
    const bool newSurface = display.checkSurface() != Display::SurfaceState::Unchanged;
    std::vector<Rect> composed = std::exchange(m_rectangles, {});
    const bool showAgain = std::exchange(m_showAgain, false);
    // A new surface has none of the old picture, so the whole screen is composed.
    if (newSurface)
        composed.assign(1, screen);
    const std::span<const Rect> shown =
        showAgain ? std::span<const Rect>(&screen, 1) : std::span<const Rect>(composed);
    // When nothing was shown, the areas and the show-again flag are put back so the next frame
    // tries again.
    if (display.present(compose, composed, shown) == Display::PresentResult::NotShown) {
        for (const Rect& area : composed)
            add(area);
        m_showAgain = showAgain;
    }
}

} // namespace platform
