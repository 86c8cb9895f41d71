// The display mode the editor switches to and where its 800 x 600 picture lands in a window of
// any size: pure rules over sizes in pixels, with no SDL. Window positions are pixels from the
// window's top-left corner, picture positions pixels from the picture's.
#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <span>

namespace platform {

inline constexpr Size kPictureSize{800, 600};
inline constexpr int kPictureBitsPerPixel = 16;
// Frames per second where the display does not tell its refresh rate.
inline constexpr int kDefaultRefreshRate = 60;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0; // 0 when unknown

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// Picks the mode to switch to from a display's mode list, in three passes over the modes in
// ascending order of width, height and depth: exactly 800 x 600; else the first at least
// 800 x 600 with the 4:3 ratio; else the first at least 800 x 600 of any ratio (for a mode
// that is not wider than tall, the tallest mode of that width). The depth plays no part.
std::optional<DisplayMode> ChooseDisplayMode(std::span<const DisplayMode> modes);

// Where the picture lands in a window: its top-left corner and whole-number scale.
struct PictureMapping {
    Point offset;
    int scale = 1;

    static PictureMapping ForWindow(Size window);
    // The picture position under a window position, or nothing when it is outside the picture.
    std::optional<Point> toPicture(Point windowPosition) const;
};

// Where the editor's window opens on a desktop whose usable area (desktop coordinates, without
// panels and docks) is `usable`: 800 x 600 times the largest whole factor that fits, at least 1,
// centred in that area.
Rect OpeningWindowPlace(Rect usable);

} // namespace platform
