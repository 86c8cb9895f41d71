// The display mode the editor switches to and where its 800 x 600 picture lands in a window of
// any size: pure rules over sizes in pixels, with no SDL. Window positions are pixels from the
// window's top-left corner, picture positions pixels from the picture's.
#pragma once

#include "pixels/Geometry.h"
#include "platform/FullScreen.h"

#include <optional>
#include <span>
#include <string>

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

// What the display says when it cannot switch to the picture's mode.
std::string ModeFailureMessage();

// When full screen is chosen: as the window opens, or switching from a window on the desktop.
enum class FullScreenMoment { Opening, FromWindow };

struct FullScreenChoice {
    // The mode switched to and the window's size; none when no mode suits, and the window covers
    // the desktop as it is.
    std::optional<DisplayMode> mode;
    FullScreenWay way = FullScreenWay::DesktopAsItIs;
    // The window first covers the desktop, already in that mode, as a plain window, which shows
    // the first frame at once; it becomes full screen right after that frame (asking the window
    // manager for full screen can take a tenth of a second).
    bool afterFirstFrame = false;

    friend bool operator==(const FullScreenChoice&, const FullScreenChoice&) = default;
};

// The one full-screen rule: the mode ChooseDisplayMode picks from `modes`; a desktop already in
// that mode (`desktop`, none when unknown) becomes full screen the way this system does it
// (`fitting`), at opening after the first frame; any other desktop switches to the mode. When
// the switch fails, the window covers the desktop as it is.
FullScreenChoice ChooseFullScreen(std::span<const DisplayMode> modes, std::optional<Size> desktop,
                                  FullScreenWay fitting, FullScreenMoment moment);

// The largest whole factor by which the picture fits in `room`, at least 1.
int WholeFactor(Size room);

// Where the picture lands in a window: its top-left corner and whole-number scale.
struct PictureMapping {
    Point offset;
    int scale = 1;

    static PictureMapping ForWindow(Size window);
    // The picture position under a window position, or nothing when it is outside the picture.
    std::optional<Point> toPicture(Point windowPosition) const;
    // The picture position under a window position, also outside the picture.
    Point toPictureUnclamped(Point windowPosition) const;
};

// The window manager's frame around a window: its width on each side.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// Where the editor's window opens (its inside, desktop coordinates) on a desktop whose usable
// area (without panels and docks) is `usable`, with the window manager's `frame` around it:
// 800 x 600 times the largest whole factor at which the window and its frame fit, at least 1,
// the frame centred in that area; when even the frame at factor 1 does not fit, the frame's
// top-left corner at the area's, so that the title bar is on the screen.
Rect OpeningWindowPlace(Rect usable, FrameExtents frame = {});

} // namespace platform
