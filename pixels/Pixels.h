// 16-bit RGB565 pixel buffers and the few drawing operations the program needs: fill, opaque
// copy and colour-keyed copy. Everything on screen is composed in this format.
#pragma once

#include "pixels/Geometry.h"

#include <cstdint>
#include <vector>

namespace platform {

using Pixel = std::uint16_t;

constexpr Pixel Rgb565(int red, int green, int blue) {
    return static_cast<Pixel>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Colours of the window description: red in the low byte, green in the middle, blue in the
// high byte (7895160 is grey 120, 120, 120).
constexpr Pixel PixelFromColourValue(std::uint32_t value) {
    return Rgb565(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                  static_cast<int>((value >> 16) & 0xff));
}

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

constexpr Rgb RgbFromPixel(Pixel pixel) {
    const int red = (pixel >> 11) & 0x1f;
    const int green = (pixel >> 5) & 0x3f;
    const int blue = pixel & 0x1f;
    return {(red << 3) | (red >> 2), (green << 2) | (green >> 4), (blue << 3) | (blue >> 2)};
}

// A view of pixels owned elsewhere (a bitmap, or the window's framebuffer).
struct PixelTarget {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // in pixels

    Pixel& at(int x, int y) const { return pixels[y * pitch + x]; }
    Rect bounds() const { return {0, 0, width, height}; }
};

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Pixel fill = 0)
        : m_width(width), m_height(height),
          m_pixels(static_cast<std::size_t>(width) * height, fill) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    Size size() const { return {m_width, m_height}; }
    Pixel pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    const Pixel* row(int y) const {
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    PixelTarget target() { return {m_pixels.data(), m_width, m_height, m_width}; }
    void fill(Pixel colour) { std::fill(m_pixels.begin(), m_pixels.end(), colour); }

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Pixel> m_pixels;
};

// Fills the part of `area` that lies inside `clip` and the target.
void FillRect(const PixelTarget& target, Rect area, Pixel colour, Rect clip);
inline void FillRect(const PixelTarget& target, Rect area, Pixel colour) {
    FillRect(target, area, colour, target.bounds());
}

// Copies `source` whole (opaque) with its top-left corner at `at`, limited to `clip`.
void CopyBitmap(const PixelTarget& target, Point at, const Bitmap& source, Rect clip);

} // namespace platform
