/*
 * Every call works out the bar's geometry again from the area and range through LayOut, so no
 * layout is kept between events. Only the press state lasts from press through drag to release:
 * what was grabbed, where on the thumb, and whether the pointer is still on the pressed arrow.
 * PartAt sorts a point into a part of that layout. The hits, press and drag methods all rely on
 * it, and paint draws the same layout.
 */
#include "toolkit/ScrollBar.h"

#include "toolkit/StylePainter.h"

namespace platform {

ScrollBar::Layout ScrollBar::LayOut(Rect area, const Range& range) {
    Layout layout;
    layout.bar = area;
    // Arrows are Width long, but on a bar shorter than two arrows each takes half of it. For
    // example, a height of 20 gives two arrows of 10 and an empty track.
    const int arrowLength = std::min(Width, area.height / 2);
    layout.upArrow = {area.x, area.y, Width, arrowLength};
    layout.downArrow = {area.x, area.bottom() - arrowLength, Width, arrowLength};
    layout.track = {area.x, layout.upArrow.bottom(), Width,
                    layout.downArrow.y - layout.upArrow.bottom()};
    const int trackLength = layout.track.height;
    // The thumb's share of the track is the share of entries in view. With a track of 100,
    // pageSize 10 and count 40 it is 25. The max(1, count) keeps a count of zero from dividing by
    // zero.
    const int thumbLength =
        std::max(MinimumThumbLength, trackLength * range.pageSize / std::max(1, range.count));
    const int travel = trackLength - thumbLength;
    const int maximumTop = range.maximumTop();
    // When the thumb is longer than the track, or there is nothing to scroll, the thumb stays
    // empty and the track no longer answers presses.
    if (travel >= 0 && maximumTop > 0) {
        const int top = std::min(range.top, maximumTop);
        // This is a rounded proportion. With travel 75, top 15 and maximumTop 30, it gives (1125 +
        // 15) / 30 = 38 pixels below the track's top.
        const int thumbTop = layout.track.y + (travel * top + maximumTop / 2) / maximumTop;
        layout.thumb = {area.x, thumbTop, Width, thumbLength};
    }
    return layout;
}

ScrollBar::Part ScrollBar::PartAt(const Layout& layout, Point position) {
    // Arrows are tested before the thumb. The track's parts are told apart by y alone, since x is
    // already known to lie in the bar.
    if (!layout.bar.contains(position))
        return Part::None;
    if (layout.upArrow.contains(position))
        return Part::UpArrow;
    if (layout.downArrow.contains(position))
        return Part::DownArrow;
    if (layout.thumb.isEmpty())
        return Part::None;
    if (position.y < layout.thumb.y)
        return Part::TrackAbove;
    if (position.y >= layout.thumb.bottom())
        return Part::TrackBelow;
    return Part::Thumb;
}

bool ScrollBar::hits(Rect area, const Range& range, Point position) const {
    return PartAt(LayOut(area, range), position) != Part::None;
}

ScrollBar::Response ScrollBar::press(Rect area, const Range& range, Point position) {
    const Layout layout = LayOut(area, range);
    const Part part = PartAt(layout, position);
    switch (part) {
    case Part::UpArrow:
    case Part::DownArrow:
        m_tracking = Tracking::Arrow;
        m_pressedArrow = part;
        m_pointerOnPressedArrow = true;
        // The arrow now looks pressed, so the bar repaints. The new top is one entry on, as
        // computed, without clamping here.
        return {range.top + (part == Part::UpArrow ? -1 : 1), Repaint::Yes};
    case Part::TrackAbove:
        return {range.top - range.pageSize, Repaint::No};
    case Part::TrackBelow:
        return {range.top + range.pageSize, Repaint::No};
    case Part::Thumb:
        m_tracking = Tracking::Thumb;
        // The grab offset keeps the same point of the thumb under the pointer for the whole drag.
        m_thumbGrabOffset = position.y - layout.thumb.y;
        return {};
    case Part::None:
        break;
    }
    return {};
}

ScrollBar::Response ScrollBar::drag(Rect area, const Range& range, Point position) {
    const Layout layout = LayOut(area, range);
    switch (m_tracking) {
    case Tracking::None:
        break;
    case Tracking::Thumb: {
        const int travel = layout.track.height - layout.thumb.height;
        // With no thumb or no room to move it, drag answers nothing, which also keeps travel from
        // being a zero divisor.
        if (layout.thumb.isEmpty() || travel <= 0)
            break;
        const int thumbOffset =
            std::clamp(position.y - m_thumbGrabOffset - layout.track.y, 0, travel);
        // This inverts LayOut's mapping with rounding. With travel 75, maximumTop 30 and offset
        // 38, it gives (1140 + 37) / 75 = 15, the top that put the thumb there.
        return {(thumbOffset * range.maximumTop() + travel / 2) / travel, Repaint::No};
    }
    case Tracking::Arrow: {
        const Rect arrow = m_pressedArrow == Part::UpArrow ? layout.upArrow : layout.downArrow;
        const bool onArrow = arrow.contains(position);
        // The arrow's look depends only on whether the pointer is over it, so the bar repaints
        // only when the pointer crosses the arrow's edge.
        if (onArrow == m_pointerOnPressedArrow)
            break;
        m_pointerOnPressedArrow = onArrow;
        return {std::nullopt, Repaint::Yes};
    }
    }
    return {};
}

ScrollBar::Response ScrollBar::release() {
    // Only an arrow press changes how the bar looks, so only its release needs a repaint.
    const Repaint repaint = m_tracking == Tracking::Arrow ? Repaint::Yes : Repaint::No;
    reset();
    return {std::nullopt, repaint};
}

void ScrollBar::reset() {
    m_tracking = Tracking::None;
    m_pressedArrow = Part::None;
}

void ScrollBar::paint(const PixelTarget& target, Point origin, Rect clip, Rect area,
                      const Range& range) const {
    const Layout layout = LayOut(area, range);
    const StylePainter painter(target, clip);
    // An arrow looks pressed only while it is the pressed arrow and the pointer is on it.
    const auto lookOf = [this](Part arrow) {
        return looksPressed(arrow) ? ButtonLook::Pressed : ButtonLook::Raised;
    };
    painter.paintArrowButton(layout.upArrow.translated(origin), ArrowDirection::Up,
                             lookOf(Part::UpArrow));
    painter.paintArrowButton(layout.downArrow.translated(origin), ArrowDirection::Down,
                             lookOf(Part::DownArrow));
    painter.paintTrack(layout.track.translated(origin));
    if (!layout.thumb.isEmpty())
        painter.paintButton(layout.thumb.translated(origin), FrameStyle::Button);
}

} // namespace platform
