/*
 * Decodes BMP bytes into an Image and draws it onto a pixel target. PlainBmp checks the headers
 * once and then reads rows directly from the caller's bytes, so those bytes must outlive it.
 * FromBmp converts each row to RGB565 and, for a colour-keyed picture, records each run of pixels
 * that are not the key colour. isTransparentAt searches those runs. draw copies either every
 * visible row or only the visible part of each run, through CopyChangedSpan, which writes only
 * where pixels differ and grows the changed rectangle.
 */
#include "pixels/Image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

// There is no bounds check here: Open reads only offsets it has already checked, and row reads
// only inside the pixel area Open verified.
std::uint32_t LittleEndian(std::span<const unsigned char> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int index = size - 1; index >= 0; --index)
        value = (value << 8) | bytes[at + index];
    return value;
}

// An uncompressed 8-bit (palette) or 24-bit BMP, read in place: row `y` (from the top) as
// 0xRRGGBB values, with no decoded copy of the whole picture.
class PlainBmp {
public:
    static std::optional<PlainBmp> Open(std::span<const unsigned char> bytes) {
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
            return std::nullopt;
        PlainBmp bmp;
        bmp.m_bytes = bytes;
        const std::uint32_t pixelsAt = LittleEndian(bytes, 10, 4);
        const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
        const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
        const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        bmp.m_bitsPerPixel = static_cast<int>(LittleEndian(bytes, 28, 2));
        const std::uint32_t compression = LittleEndian(bytes, 30, 4);
        // The count of palette colours; 0, or more than 256, is taken to mean a full 256.
        std::uint32_t colours = LittleEndian(bytes, 46, 4);
        // Limiting the sides to 4096 keeps every row, start and length within the int16_t fields
        // of Run.
        if (headerSize != 40 || compression != 0 || width <= 0 || width > 4096 || height == 0 ||
            height < -4096 || height > 4096 ||
            (bmp.m_bitsPerPixel != 8 && bmp.m_bitsPerPixel != 24))
            return std::nullopt;
        bmp.m_width = width;
        bmp.m_height = height < 0 ? -height : height;
        bmp.m_topDown = height < 0;
        // Rows are padded to whole 32-bit words: a width of 5 at 24 bits is 120 bits, which rounds
        // up to 128 bits, or 16 bytes.
        bmp.m_stride = ((static_cast<std::size_t>(width) * bmp.m_bitsPerPixel + 31) / 32) * 4;
        bmp.m_pixelsAt = pixelsAt;
        // pixelsAt is checked first, so the subtraction cannot wrap and the check cannot overflow
        // the way a sum could.
        if (pixelsAt > bytes.size() || bmp.m_stride * bmp.m_height > bytes.size() - pixelsAt)
            return std::nullopt;
        if (bmp.m_bitsPerPixel == 8) {
            if (colours == 0 || colours > 256)
                colours = 256;
            const std::size_t paletteAt = 14 + headerSize;
            if (paletteAt + 4 * colours > pixelsAt)
                return std::nullopt;
            // Entries past `colours` stay 0. Since the palette holds 256 entries, any index byte
            // stays in range and unused indices read as black.
            bmp.m_palette.fill(0);
            for (std::uint32_t index = 0; index < colours; ++index)
                bmp.m_palette[index] = LittleEndian(bytes, paletteAt + 4 * index, 3);
        }
        return bmp;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    // `values` must hold width entries; y counts from the top whatever the stored order.
    void row(int y, std::uint32_t* values) const {
        const int stored = m_topDown ? y : m_height - 1 - y;
        const std::size_t at = m_pixelsAt + m_stride * static_cast<std::size_t>(stored);
        for (int x = 0; x < m_width; ++x)
            values[x] = m_bitsPerPixel == 8 ? m_palette[m_bytes[at + x]]
                                            : LittleEndian(m_bytes, at + 3 * x, 3);
    }

private:
    std::span<const unsigned char> m_bytes;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    bool m_topDown = false;
    std::size_t m_stride = 0;
    std::size_t m_pixelsAt = 0;
    std::array<std::uint32_t, 256> m_palette{};
};

} // namespace

Image Image::FromBmp(std::span<const unsigned char> bytes, Transparency transparency, Rgb key) {
    const std::optional<PlainBmp> bmp = PlainBmp::Open(bytes);
    if (!bmp)
        throw std::runtime_error("Picture cannot be read: not an uncompressed 8-bit or 24-bit BMP");
    const int width = bmp->width();
    const int height = bmp->height();

    Image image;
    image.m_sourceBitsPerPixel = bmp->bitsPerPixel();
    image.m_transparency = transparency;
    image.m_pixels = Bitmap(width, height);
    const PixelTarget target = image.m_pixels.target();
    // The key uses the same 0xRRGGBB layout as the row values, so a pixel counts as the key only
    // when all three channels match.
    const std::uint32_t keyValue =
        (static_cast<std::uint32_t>(key.red) << 16) | (key.green << 8) | key.blue;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        bmp->row(y, row.data());
        int runStart = -1;
        // The loop runs one step past the last pixel; that step counts as not opaque, which closes
        // any run reaching the right edge.
        for (int x = 0; x <= width; ++x) {
            const bool inside = x < width;
            const std::uint32_t value = inside ? (row[x] & 0xffffff) : 0;
            if (inside)
                target.at(x, y) =
                    Rgb565(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xff),
                           static_cast<int>(value & 0xff));
            // Opaque pictures keep no runs, though every pixel is still converted above.
            if (transparency != Transparency::ColourKeyed)
                continue;
            const bool opaque = inside && value != keyValue;
            if (opaque && runStart < 0)
                runStart = x;
            if (!opaque && runStart >= 0) {
                // In a row of width 6 where only pixels 2 to 4 are not the key, x = 2 starts the
                // run and x = 5 closes it as {y, 2, 3}.
                image.m_runs.push_back({static_cast<std::int16_t>(y),
                                        static_cast<std::int16_t>(runStart),
                                        static_cast<std::int16_t>(x - runStart)});
                runStart = -1;
            }
        }
    }
    return image;
}

bool Image::isTransparentAt(int x, int y) const {
    if (m_transparency == Transparency::Opaque)
        return false;
    // A linear search over all runs: a pixel is see-through when no run of its row covers it, and
    // this includes positions outside the picture.
    return std::none_of(m_runs.begin(), m_runs.end(), [&](const Run& run) {
        return run.row == y && x >= run.start && x < run.start + run.length;
    });
}

namespace {

// Copies `count` pixels where they differ; widens `changed` by the span when any did.
void CopyChangedSpan(Pixel* to, const Pixel* from, int count, int x, int y, Rect& changed) {
    // A single pixel is compared and assigned directly rather than through memcmp and memcpy.
    if (count == 1) {
        if (*to == *from)
            return;
        *to = *from;
    } else {
        // When any pixel differs the whole span is copied, and the changed rectangle grows by the
        // whole span.
        if (std::memcmp(to, from, sizeof(Pixel) * count) == 0)
            return;
        std::memcpy(to, from, sizeof(Pixel) * count);
    }
    changed = changed.united({x, y, count, 1});
}

} // namespace

Rect Image::draw(const PixelTarget& target, Point at, Rect clip) const {
    // Drawing never goes outside the target, even when the clip reaches past it.
    const Rect visible = clip.intersected(target.bounds());
    Rect changed;
    if (m_transparency == Transparency::Opaque) {
        const Rect area = Rect{at.x, at.y, width(), height()}.intersected(visible);
        for (int y = area.y; y < area.bottom(); ++y)
            CopyChangedSpan(&target.at(area.x, y), m_pixels.row(y - at.y) + (area.x - at.x),
                            area.width, area.x, y, changed);
        return changed;
    }
    for (const Run& run : m_runs) {
        const int y = at.y + run.row;
        if (y < visible.y || y >= visible.bottom())
            continue;
        // Each run is cut to the visible columns; a run entirely outside them gives left >= right
        // and is skipped.
        const int left = std::max(at.x + run.start, visible.x);
        const int right = std::min(at.x + run.start + run.length, visible.right());
        if (left >= right)
            continue;
        CopyChangedSpan(&target.at(left, y), m_pixels.row(run.row) + (left - at.x), right - left,
                        left, y, changed);
    }
    return changed;
}

} // namespace platform
