/*
 * Decodes a BMP held in memory into an RGB565 bitmap and, for a colour-keyed picture, a list of
 * opaque horizontal runs, then draws it into a target. Decoding goes through SDL and converts to
 * RGB888, so every pixel is read as one 32-bit word whatever the file's depth. Each run holds its
 * row, first column and length, and isTransparentAt and the keyed path of draw both work from
 * these runs. Drawing writes only spans whose pixels differ and returns the union of those spans,
 * so a caller can show just what changed.
 */
#include "platform/Image.h"

#include "platform/Sdl.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

Image Image::FromBmp(std::span<const unsigned char> bytes, Transparency transparency, Rgb key) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream to SDL_LoadBMP_RW, which closes it whether or not loading succeeds.
    SurfacePointer surface{stream ? SDL_LoadBMP_RW(stream, 1) : nullptr};
    if (!surface)
        throw std::runtime_error(std::string("Picture cannot be read: ") + SDL_GetError());
    // Read every pixel through one known format, whatever the file's depth.
    SurfacePointer rgb{SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGB888, 0)};
    if (!rgb)
        throw std::runtime_error(std::string("Picture cannot be converted: ") + SDL_GetError());

    // Shared by every load and atomic, so two images never get the same identity; the first is 1.
    static std::atomic<std::uint64_t> lastIdentity{0};
    Image image;
    image.m_identity = ++lastIdentity;
    // The depth of the file as read, before the conversion to RGB888.
    image.m_sourceBitsPerPixel = surface->format->BitsPerPixel;
    image.m_transparency = transparency;
    image.m_pixels = Bitmap(rgb->w, rgb->h);
    const PixelTarget target = image.m_pixels.target();
    // Packed the way a masked RGB888 pixel is, so the two compare directly: key (255, 0, 255)
    // gives 0xff00ff.
    const std::uint32_t keyValue =
        (static_cast<std::uint32_t>(key.red) << 16) | (key.green << 8) | key.blue;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(rgb->pixels) + y * rgb->pitch);
        int runStart = -1;
        // Runs one column past the row. The extra step counts as transparent and closes a run that
        // reaches the right edge: a row of four key-free pixels ends at x = 4 with the run {y, 0,
        // 4}.
        for (int x = 0; x <= rgb->w; ++x) {
            const bool inside = x < rgb->w;
            // The top byte of an RGB888 word is unused, so it is masked away before the
            // comparison.
            const std::uint32_t value = inside ? (row[x] & 0xffffff) : 0;
            if (inside)
                target.at(x, y) =
                    Rgb565(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xff),
                           static_cast<int>(value & 0xff));
            if (transparency != Transparency::ColourKeyed)
                continue;
            const bool opaque = inside && value != keyValue;
            if (opaque && runStart < 0)
                runStart = x;
            if (!opaque && runStart >= 0) {
                image.m_runs.push_back({static_cast<std::int16_t>(y),
                                        static_cast<std::int16_t>(runStart),
                                        static_cast<std::int16_t>(x - runStart)});
                runStart = -1;
            }
        }
    }
    return image;
}

// Linear over all runs: a keyed pixel is transparent when no run of its row covers it.
bool Image::isTransparentAt(int x, int y) const {
    if (m_transparency == Transparency::Opaque)
        return false;
    return std::none_of(m_runs.begin(), m_runs.end(), [&](const Run& run) {
        return run.row == y && x >= run.start && x < run.start + run.length;
    });
}

namespace {

// Copies `count` pixels where they differ; widens `changed` by the span when any did.
void CopyChangedSpan(Pixel* to, const Pixel* from, int count, int x, int y, Rect& changed) {
    // One pixel is compared and copied directly; a longer span goes through memcmp and memcpy.
    if (count == 1) {
        if (*to == *from)
            return;
        *to = *from;
    } else {
        if (std::memcmp(to, from, sizeof(Pixel) * count) == 0)
            return;
        std::memcpy(to, from, sizeof(Pixel) * count);
    }
    changed = changed.united({x, y, count, 1});
}

} // namespace

Rect Image::draw(const PixelTarget& target, Point at, Rect clip) const {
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
        // Each run is clipped to the visible area. With at.x = 10, start 3 and length 5 the run
        // covers 13 to 18; with visible.x = 15 three pixels are copied from image column 5.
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
