/*
 * Holds the display's pure rules, with no SDL calls: which display mode to switch to, whether full
 * screen waits for the first frame, the whole scale factor and centring offset that map window
 * pixels to picture pixels, and where a framed window opens. Display calls these with what SDL
 * reports about modes, desktop size and frame.
 */
#include "platform/DisplayMode.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform {

std::string ModeFailureMessage() {
    // The message is cut short should it ever exceed the 96 bytes.
    char text[96];
    std::snprintf(text, sizeof text, "Display mode cannot be changed (%dx%d %dbit)",
                  kPictureSize.width, kPictureSize.height, kPictureBitsPerPixel);
    return text;
}

// Modes are ordered by width, then height, then bits per pixel. The sort is stable, so equal modes
// keep the order they were listed in. Of several exact 800 x 600 modes, the one with the fewest
// bits wins.
std::optional<DisplayMode> ChooseDisplayMode(std::span<const DisplayMode> modes) {
    std::vector<DisplayMode> sorted(modes.begin(), modes.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.bitsPerPixel < b.bitsPerPixel;
    });
    const auto bigEnough = [](const DisplayMode& mode) {
        return mode.width >= kPictureSize.width && mode.height >= kPictureSize.height;
    };
    for (const DisplayMode& mode : sorted)
        if (mode.width == kPictureSize.width && mode.height == kPictureSize.height)
            return mode;
    // Next comes the smallest big-enough 4:3 mode, so 1024x768 is chosen before 1600x1200.
    for (const DisplayMode& mode : sorted)
        if (bigEnough(mode) && mode.width * kPictureSize.height == mode.height * kPictureSize.width)
            return mode;
    // Otherwise the narrowest big-enough mode is used. Given 640x480, 1280x720 and 1280x1024,
    // there is no exact match and no 4:3 mode, so 1280x720 is returned.
    for (const DisplayMode& mode : sorted) {
        if (!bigEnough(mode))
            continue;
        if (mode.width > mode.height)
            return mode;
        // A mode no wider than tall is swapped for the tallest mode of the same width.
        DisplayMode tallest = mode;
        for (const DisplayMode& other : sorted)
            if (other.width == mode.width && other.height > tallest.height)
                tallest = other;
        return tallest;
    }
    return std::nullopt;
}

FullScreenChoice ChooseFullScreen(std::span<const DisplayMode> modes, std::optional<Size> desktop,
                                  FullScreenWay fitting, FullScreenMoment moment) {
    FullScreenChoice choice;
    choice.mode = ChooseDisplayMode(modes);
    if (!choice.mode)
        return choice;
    // Only a desktop already at the chosen mode's size uses the caller's fitting way. Any other
    // desktop gets an exclusive switch, and only at opening does that switch wait for the first
    // frame.
    const bool desktopFits = desktop && *desktop == Size{choice.mode->width, choice.mode->height};
    choice.way = desktopFits ? fitting : FullScreenWay::ExclusiveMode;
    choice.afterFirstFrame = desktopFits && moment == FullScreenMoment::Opening;
    return choice;
}

// A 1920x1080 room gives min(2, 1) = 1. A room smaller than the picture still gives 1.
int WholeFactor(Size room) {
    return std::max(1,
                    std::min(room.width / kPictureSize.width, room.height / kPictureSize.height));
}

namespace {

// Rounds toward minus infinity, so -1 / 2 gives -1, not 0. A point just left of or above the
// picture therefore maps outside it.
int FloorDivide(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

PictureMapping PictureMapping::ForWindow(Size window) {
    PictureMapping mapping;
    mapping.scale = WholeFactor(window);
    // A 1920x1080 window gives scale 1 and offset (560, 240). A 640x480 window gives (-80, -60),
    // showing only the part that fits.
    mapping.offset = {(window.width - kPictureSize.width * mapping.scale) / 2,
                      (window.height - kPictureSize.height * mapping.scale) / 2};
    return mapping;
}

std::optional<Point> PictureMapping::toPicture(Point windowPosition) const {
    const Point picture = toPictureUnclamped(windowPosition);
    if (picture.x < 0 || picture.y < 0 || picture.x >= kPictureSize.width ||
        picture.y >= kPictureSize.height)
        return std::nullopt;
    return picture;
}

Point PictureMapping::toPictureUnclamped(Point windowPosition) const {
    return {FloorDivide(windowPosition.x - offset.x, scale),
            FloorDivide(windowPosition.y - offset.y, scale)};
}

// The usable area {0, 0, 1920, 1050} with a frame of top 30 and 2 elsewhere leaves room 1916x1018,
// which gives scale 1. The frame's corner lands at (558, 209), and the window's inside at (560,
// 239, 800, 600).
Rect OpeningWindowPlace(Rect usable, FrameExtents frame) {
    const Size frameSize{frame.left + frame.right, frame.top + frame.bottom};
    const int scale =
        WholeFactor({usable.width - frameSize.width, usable.height - frameSize.height});
    const Size size{kPictureSize.width * scale, kPictureSize.height * scale};
    // A desktop smaller than the framed picture gets the frame from its top-left corner.
    const Point corner{usable.x + std::max(0, (usable.width - size.width - frameSize.width) / 2),
                       usable.y +
                           std::max(0, (usable.height - size.height - frameSize.height) / 2)};
    return {corner.x + frame.left, corner.y + frame.top, size.width, size.height};
}

} // namespace platform
