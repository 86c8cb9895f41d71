/*
 * Turns an image into a one-bit cursor: each opaque pixel sets its mask bit, and its data bit as
 * well when dark.
 */
#include "platform/CursorBitmap.h"

namespace platform {

CursorBitmap CursorBitmap::FromImage(const Image& shape) {
    CursorBitmap cursor;
    cursor.width = shape.width();
    cursor.height = shape.height();
    const int rowBytes = cursor.width / 8;
    cursor.data.assign(static_cast<std::size_t>(rowBytes) * cursor.height, 0);
    cursor.mask.assign(cursor.data.size(), 0);
    for (int y = 0; y < cursor.height; ++y)
        for (int x = 0; x < cursor.width; ++x) {
            if (shape.isTransparentAt(x, y))
                continue;
            const std::size_t byte = static_cast<std::size_t>(y) * rowBytes + x / 8;
            // Eight pixels to a byte, leftmost in the high bit: x = 10 sets 0x20 of the row's
            // second byte.
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            cursor.mask[byte] |= bit;
            const Rgb colour = RgbFromPixel(shape.pixels().pixel(x, y));
            // Grey 127 sums to 381 and sets the bit; grey 128 sums to 384 and does not.
            if (colour.red + colour.green + colour.blue < 384)
                cursor.data[byte] |= bit;
        }
    return cursor;
}

} // namespace platform
