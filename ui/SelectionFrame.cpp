/*
 * Keeps the selected cell rectangle and paints its one-pixel border in screen pixels. A change of
 * selection invalidates only the border lines of the old and the new frame, so the cells inside
 * are not composed again.
 */
#include "ui/SelectionFrame.h"

#include "drawing/GridGeometry.h"

#include <array>
#include <vector>

namespace ui {

namespace {

// The four one-pixel lines of the border of `frame`.
std::array<platform::Rect, 4> BorderOf(platform::Rect frame) {
    // Top, bottom, then the two sides; the sides leave out the first and last row so the corners
    // are not covered twice. A 10x6 frame at (0,0) gives sides from y=1, 4 high.
    return {{
        {frame.x, frame.y, frame.width, 1},
        {frame.x, frame.bottom() - 1, frame.width, 1},
        {frame.x, frame.y + 1, 1, frame.height - 2},
        {frame.right() - 1, frame.y + 1, 1, frame.height - 2},
    }};
}

} // namespace

SelectionFrame::SelectionFrame() {
    setMouseInput(platform::MouseInput::PassesThrough);
    const platform::Rect whole = FrameAround(level::kWholeLevel);
    // Size runs from (0,0) to the whole level's far corner, so control coordinates equal screen
    // pixels.
    setSize({whole.right(), whole.bottom()});
}

platform::Rect SelectionFrame::FrameAround(level::CellRect cells) {
    return drawing::kScreenGrid.frameAround(cells);
}

void SelectionFrame::setSelection(std::optional<level::CellRect> cells) {
    // An unchanged selection invalidates nothing.
    if (cells == m_selection)
        return;
    const std::optional<level::CellRect> old = m_selection;
    m_selection = cells;
    invalidateFrames(old, cells);
}

void SelectionFrame::invalidateFrames(const std::optional<level::CellRect>& old,
                                      const std::optional<level::CellRect>& now) {
    // The lines of both frames, and not what lies between them where they cross.
    std::vector<platform::Rect> lines;
    for (const std::optional<level::CellRect>& cells : {old, now}) {
        // No selection adds no lines, so setting or clearing one invalidates a single frame.
        if (!cells)
            continue;
        const std::array<platform::Rect, 4> border = BorderOf(FrameAround(*cells));
        lines.insert(lines.end(), border.begin(), border.end());
    }
    invalidate(lines);
}

void SelectionFrame::paint(const platform::PixelTarget& target, platform::Point origin,
                           platform::Rect clip) const {
    if (!m_selection)
        return;
    for (const platform::Rect& line : BorderOf(FrameAround(*m_selection)))
        platform::FillRect(target, line.translated(origin), kSelectionFrameColour, clip);
}

} // namespace ui
