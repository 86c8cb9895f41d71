// A picture decoded from a BMP file into RGB565, remembering the file's own pixel format. A
// picture drawn with a transparent colour keeps, per row, the runs of pixels that are not that
// colour, so that drawing it copies only those runs. No SDL: the level tool draws with it too.
#pragma once

#include "pixels/Pixels.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

enum class Transparency { Opaque, ColourKeyed };

class Image {
public:
    // Decodes an uncompressed 8-bit (palette) or 24-bit BMP file, the kinds every built-in
    // picture is. With ColourKeyed, source pixels of exactly `key` are see-through. Throws
    // std::runtime_error for any other bytes.
    static Image FromBmp(std::span<const unsigned char> bytes,
                         Transparency transparency = Transparency::Opaque, Rgb key = {});

    int width() const { return m_pixels.width(); }
    int height() const { return m_pixels.height(); }
    Size size() const { return m_pixels.size(); }
    int sourceBitsPerPixel() const { return m_sourceBitsPerPixel; }
    Transparency transparency() const { return m_transparency; }
    const Bitmap& pixels() const { return m_pixels; }
    bool isTransparentAt(int x, int y) const;

    // Draws the picture with its top-left corner at `at`, limited to `clip`. Returns the
    // smallest rectangle holding every target pixel whose value changed (empty when the
    // picture was already there, as with an overlay drawn again over the same canvas).
    Rect draw(const PixelTarget& target, Point at, Rect clip) const;
    Rect draw(const PixelTarget& target, Point at) const {
        return draw(target, at, target.bounds());
    }

private:
    struct Run {
        std::int16_t row;
        std::int16_t start;
        std::int16_t length;
    };

    Bitmap m_pixels;
    int m_sourceBitsPerPixel = 0;
    Transparency m_transparency = Transparency::Opaque;
    std::vector<Run> m_runs; // opaque runs, in row order; only for ColourKeyed
};

} // namespace platform
