// The frame around the selected cells: a one-pixel yellow line on the grid lines that surround
// them, painted over the canvas as a control of its own, so that it is never drawn into the
// canvas and never stays in the picture. It takes no mouse input: presses go to the drawing
// surface beneath. The control covers the grid lines from the screen's top-left corner, so its
// own coordinates are screen pixels; the selection is given in grid cells.
#pragma once

#include "level/CellBlock.h"
#include "toolkit/Control.h"

#include <optional>

namespace ui {

inline constexpr platform::Pixel kSelectionFrameColour = platform::Rgb565(255, 255, 0);

class SelectionFrame : public platform::Control {
public:
    SelectionFrame();

    // The cells to frame, or none; only the old and the new frame lines are composed again.
    void setSelection(std::optional<level::CellRect> cells);
    const std::optional<level::CellRect>& selection() const { return m_selection; }

    // The rectangle whose border the frame draws, in screen pixels.
    static platform::Rect FrameAround(level::CellRect cells);

protected:
    void paint(const platform::PixelTarget& target, platform::Point origin,
               platform::Rect clip) const override;

private:
    void invalidateFrames(const std::optional<level::CellRect>& old,
                          const std::optional<level::CellRect>& now);

    std::optional<level::CellRect> m_selection;
};

} // namespace ui
