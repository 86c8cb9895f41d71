// The colours of the program's own controls in the grey three-dimensional look of desktop
// controls: every bevel, frame, arrow, caption and selection band takes its colours from here.
#pragma once

#include "pixels/Pixels.h"

namespace platform {

struct Palette {
    Pixel face = Rgb565(192, 192, 192);      // the surface of buttons, bars and boxes
    Pixel highlight = Rgb565(255, 255, 255); // the lit edges
    Pixel shadow = Rgb565(128, 128, 128);    // the shaded edges
    Pixel darkShadow = Rgb565(0, 0, 0);      // the outer shaded edges and outlines
    Pixel buttonText = Rgb565(0, 0, 0);      // arrows, labels and text on the face
    Pixel caption = Rgb565(0, 0, 128);       // a box's caption bar
    Pixel captionText = Rgb565(255, 255, 255);
    Pixel selection = Rgb565(0, 0, 128); // the band behind selected text
    Pixel selectionText = Rgb565(255, 255, 255);
};

// The program's one palette.
inline constexpr Palette kPalette{};

} // namespace platform
