/*
 * Draws into a PixelTarget by clipping the destination rectangle against the caller's clip and the
 * target's bounds, then writing each remaining row with one fill or one memcpy.
 */
#include "pixels/Pixels.h"

#include <algorithm>
#include <cstring>

namespace platform {

void FillRect(const PixelTarget& target, Rect area, Pixel colour, Rect clip) {
    const Rect visible = area.intersected(clip).intersected(target.bounds());
    for (int y = visible.y; y < visible.bottom(); ++y) {
        Pixel* row = &target.at(visible.x, y);
        std::fill(row, row + visible.width, colour);
    }
}

void CopyBitmap(const PixelTarget& target, Point at, const Bitmap& source, Rect clip) {
    const Rect placed{at.x, at.y, source.width(), source.height()};
    const Rect visible = placed.intersected(clip).intersected(target.bounds());
    for (int y = visible.y; y < visible.bottom(); ++y) {
        // The source pixel matching the clipped corner: with `at` = (-3, 5), visible.x is 0, so
        // the copy skips the first 3 pixels of source row y - 5.
        const Pixel* from = source.row(y - at.y) + (visible.x - at.x);
        std::memcpy(&target.at(visible.x, y), from, sizeof(Pixel) * visible.width);
    }
}

} // namespace platform
