// The one way the screen is redrawn, in screen coordinates.
//
// Whatever changes what the screen shows adds the rectangle it changed: a control
// (Control::invalidate), a drawing on the canvas (only the rectangle whose pixels Image::draw
// reports changed, so that drawing a picture that is already there adds nothing), a message box.
// The rectangles of a frame are kept apart, merged only where they overlap. At the frame, those
// rectangles and nothing else are composed (window tree, then message box) into SDL's window
// framebuffer and shown. A framebuffer made anew holds nothing and is composed whole. When the
// screen has only to be shown again (uncovered, active again), the framebuffer still holds it:
// all of it is shown and only the changed rectangles composed. A frame the display could not
// show keeps its rectangles for the next one. With nothing added, a frame composes and shows
// nothing.
#pragma once

#include "pixels/Geometry.h"
#include "platform/Display.h"

#include <span>
#include <vector>

namespace platform {

class Redraw {
public:
    // Beyond this many rectangles the whole list becomes its bounding rectangle.
    static constexpr std::size_t MaximumRectangles = 16;

    // A rectangle that overlaps others is merged with them into their bounding rectangle; ones
    // that only touch or lie apart stay separate.
    void add(Rect area);
    void addScreen() { add({0, 0, kPictureSize.width, kPictureSize.height}); }
    // All of the screen is shown at the next frame, composing only what was added.
    void showAgain() { m_showAgain = true; }

    // Whether the next frame has anything to compose or show.
    bool isPending() const { return !m_rectangles.empty() || m_showAgain; }
    Rect bounds() const;
    std::span<const Rect> rectangles() const { return m_rectangles; }

    // The frame: composes what changed with `compose` and shows it on the display.
    void present(Display& display, const Display::Composer& compose);

private:
    std::vector<Rect> m_rectangles;
    bool m_showAgain = false;
};

} // namespace platform
