// Draws the desktop look of the program's controls in the colours of one palette: bevelled
// frames and buttons, arrow buttons, the checkered track of a scroll bar and the dotted focus
// mark. Areas are in the target's pixels; nothing is drawn outside the clip or the target.
#pragma once

#include "pixels/Palette.h"

namespace platform {

// The bevels: each is one or two rings of one pixel along the inside of an area, the outer ring
// first, with the top and left lines in one colour and the bottom and right lines in another.
enum class FrameStyle {
    Field,             // sunken, around a list
    Button,            // raised, a scroll bar's arrow buttons and thumb
    ButtonPressed,     // an arrow button held down
    Box,               // raised, a message box and its push button
    PushButtonPressed, // that push button held down
    Outline,           // one dark ring, around the default push button
};

enum class ButtonLook { Raised, Pressed };
enum class ArrowDirection { Up, Down };

class StylePainter {
public:
    StylePainter(const PixelTarget& target, Rect clip, const Palette& palette = kPalette);

    const Palette& palette() const { return m_palette; }

    // How far the content of a button (its arrow or label) moves while the button is pressed.
    static Point ContentShift(ButtonLook look) {
        return look == ButtonLook::Pressed ? Point{1, 1} : Point{0, 0};
    }

    void paintFrame(Rect area, FrameStyle style) const;
    // The face filled, then the frame over it.
    void paintButton(Rect area, FrameStyle style) const;
    // A scroll bar's button: a solid triangle 7 pixels wide and 4 high centred on it.
    void paintArrowButton(Rect area, ArrowDirection direction, ButtonLook look) const;
    // The checkered track of a scroll bar.
    void paintTrack(Rect area) const;
    // A dotted rectangle that inverts every other pixel of its outline, as desktop focus marks
    // do.
    void paintFocusRectangle(Rect area) const;

private:
    // One ring: the top and left lines in one colour, the bottom and right in another.
    void paintEdge(Rect area, Pixel topLeft, Pixel bottomRight) const;

    const PixelTarget& m_target;
    Rect m_clip;
    const Palette& m_palette;
};

} // namespace platform
