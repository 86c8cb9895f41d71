#include "platform/DisplayMode.h"

#include <algorithm>
#include <vector>

namespace platform {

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
    for (const DisplayMode& mode : sorted)
        if (bigEnough(mode) && mode.width * kPictureSize.height == mode.height * kPictureSize.width)
            return mode;
    for (const DisplayMode& mode : sorted) {
        if (!bigEnough(mode))
            continue;
        if (mode.width > mode.height)
            return mode;
        DisplayMode tallest = mode;
        for (const DisplayMode& other : sorted)
            if (other.width == mode.width && other.height > tallest.height)
                tallest = other;
        return tallest;
    }
    return std::nullopt;
}

PictureMapping PictureMapping::ForWindow(Size window) {
    PictureMapping mapping;
    mapping.scale = std::max(
        1, std::min(window.width / kPictureSize.width, window.height / kPictureSize.height));
    mapping.offset = {(window.width - kPictureSize.width * mapping.scale) / 2,
                      (window.height - kPictureSize.height * mapping.scale) / 2};
    return mapping;
}

std::optional<Point> PictureMapping::toPicture(Point windowPosition) const {
    const Point inside = windowPosition - offset;
    if (inside.x < 0 || inside.y < 0)
        return std::nullopt;
    const Point picture{inside.x / scale, inside.y / scale};
    if (picture.x >= kPictureSize.width || picture.y >= kPictureSize.height)
        return std::nullopt;
    return picture;
}

Rect OpeningWindowPlace(Rect usable) {
    const int scale = std::max(
        1, std::min(usable.width / kPictureSize.width, usable.height / kPictureSize.height));
    const Size size{kPictureSize.width * scale, kPictureSize.height * scale};
    // A desktop smaller than the picture gets the window from its top-left corner.
    return {usable.x + std::max(0, (usable.width - size.width) / 2),
            usable.y + std::max(0, (usable.height - size.height) / 2), size.width, size.height};
}

} // namespace platform
