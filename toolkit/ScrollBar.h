// The vertical scroll bar of a list: an arrow button at each end, the checkered track between
// them and a thumb whose length and place show which entries are in view. It is not a control of
// its own: the list lays it along its right edge, hands it the presses, moves and releases that
// land on it, and applies the first entry to show that it answers with. Areas and positions are
// in the list's coordinates.
#pragma once

#include "pixels/Pixels.h"

#include <algorithm>
#include <optional>

namespace platform {

class ScrollBar {
public:
    static constexpr int Width = 16;
    static constexpr int MinimumThumbLength = 8;

    // What the bar stands for: `count` entries, `pageSize` of them in view from entry `top` on.
    struct Range {
        int count = 0;
        int pageSize = 1;
        int top = 0;
        int maximumTop() const { return std::max(0, count - pageSize); }
    };

    // What the list has to do after an event: show another first entry, paint the bar again.
    enum class Repaint { No, Yes };
    struct Response {
        std::optional<int> top;
        Repaint repaint = Repaint::No;
    };

    // Whether a press at `position` lands on a part of the bar `area` that answers it.
    bool hits(Rect area, const Range& range, Point position) const;
    // A press of the left button on the bar: an arrow scrolls by one entry and stays pressed, the
    // track by a page, and the thumb starts to follow the pointer.
    Response press(Rect area, const Range& range, Point position);
    // The pointer moved while a press that began on the bar is held.
    Response drag(Rect area, const Range& range, Point position);
    // The left button was released.
    Response release();
    // Something else took the pointer: the bar no longer follows it (a pressed arrow still
    // looks pressed until the release).
    void stopTracking() { m_tracking = Tracking::None; }
    bool isTracking() const { return m_tracking != Tracking::None; }
    // Forgets any press.
    void reset();

    void paint(const PixelTarget& target, Point origin, Rect clip, Rect area,
               const Range& range) const;

private:
    enum class Part { None, UpArrow, DownArrow, TrackAbove, TrackBelow, Thumb };
    enum class Tracking { None, Arrow, Thumb };

    struct Layout {
        Rect bar;
        Rect upArrow;
        Rect downArrow;
        Rect track;
        Rect thumb; // empty when the track is too short for one
    };

    static Layout LayOut(Rect area, const Range& range);
    static Part PartAt(const Layout& layout, Point position);
    bool looksPressed(Part arrow) const {
        return m_pressedArrow == arrow && m_pointerOnPressedArrow;
    }

    Tracking m_tracking = Tracking::None;
    Part m_pressedArrow = Part::None;
    bool m_pointerOnPressedArrow = false;
    int m_thumbGrabOffset = 0;
};

} // namespace platform
