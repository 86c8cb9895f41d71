/*
 * Keeps the SDL window surface in step with the 800 x 600 picture and copies composed areas into
 * it. check notices a new or resized surface, picks the mapping and whether composing can go
 * straight into the surface, and clears it. present composes the requested areas, either directly
 * or into a private bitmap converted through a colour table and scaled, then updates the shown
 * areas. forget drops the surface, so the next check starts over.
 */
#include "platform/Framebuffer.h"

#include "platform/DisplayCalls.h"
#include "platform/Sdl.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform {

namespace {

// Rounds toward plus infinity for either sign: CeilDivide(-5, 2) is -2 and CeilDivide(5, 2) is 3.
int CeilDivide(int value, int divisor) {
    return value >= 0 ? (value + divisor - 1) / divisor : -(-value / divisor);
}

// The part of the picture's `area` whose scaled pixels lie wholly inside a framebuffer of `size`.
Rect FittingPart(Rect area, const PictureMapping& mapping, Size size) {
    const int scale = mapping.scale;
    // A negative offset (a window smaller than the picture) pushes the first whole column right:
    // offset -5 at scale 1 gives column 5.
    const int left = std::max(area.x, CeilDivide(-mapping.offset.x, scale));
    const int top = std::max(area.y, CeilDivide(-mapping.offset.y, scale));
    // Right and bottom round down, dropping a picture pixel only partly inside the framebuffer.
    const int right = std::min(area.right(), (size.width - mapping.offset.x) / scale);
    const int bottom = std::min(area.bottom(), (size.height - mapping.offset.y) / scale);
    return {left, top, right - left, bottom - top};
}

// Writes the picture's `area` (wholly inside the framebuffer) converted and scaled into the
// framebuffer, `Bytes` bytes per framebuffer pixel (little-endian, as SDL stores them).
template <int Bytes>
void ConvertArea(const PixelTarget& picture, Rect area, SDL_Surface* surface,
                 const PictureMapping& mapping, const std::vector<std::uint32_t>& colours) {
    const int scale = mapping.scale;
    auto* base = static_cast<unsigned char*>(surface->pixels);
    for (int y = area.y; y < area.bottom(); ++y) {
        const Pixel* from = &picture.at(0, y);
        for (int repeat = 0; repeat < scale; ++repeat) {
            // Each picture row is written scale times, and each pixel scale times across, at the
            // offset plus its position times the scale.
            unsigned char* to = base + (mapping.offset.y + y * scale + repeat) * surface->pitch +
                                (mapping.offset.x + area.x * scale) * Bytes;
            for (int x = area.x; x < area.right(); ++x) {
                const std::uint32_t value = colours[from[x]];
                for (int step = 0; step < scale; ++step, to += Bytes) {
                    // Two- and four-byte pixels are written as one word through memcpy, which
                    // needs no alignment; one- and three-byte pixels are written byte by byte, low
                    // byte first.
                    if constexpr (Bytes == 4 || Bytes == 2) {
                        using Word = std::conditional_t<Bytes == 4, std::uint32_t, std::uint16_t>;
                        const auto word = static_cast<Word>(value);
                        std::memcpy(to, &word, Bytes);
                    } else {
                        for (int byte = 0; byte < Bytes; ++byte)
                            to[byte] = static_cast<unsigned char>(value >> (8 * byte));
                    }
                }
            }
        }
    }
}

} // namespace

Framebuffer::State Framebuffer::check(SDL_Window* window) {
    // With no surface (no window, or SDL failing), everything stays as it was.
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return State::Unchanged;
    const Size size{surface->w, surface->h};
    // The same surface at the same size needs nothing new unless m_switched is set.
    if (surface == m_surface && size == m_size && !m_switched)
        return State::Unchanged;

    // Everything the new framebuffer needs is made before any state changes, so that a failed
    // allocation leaves the framebuffer part as it was and the next frame asks again.
    const PictureMapping mapping = PictureMapping::ForWindow(size);
    // Direct composing needs the RGB565 layout, scale 1 and room for the whole picture; any other
    // case composes into m_picture and converts.
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB565 && mapping.scale == 1 &&
                        size.width >= kPictureSize.width && size.height >= kPictureSize.height;
    Bitmap picture;
    std::vector<std::uint32_t> colours;
    if (!direct) {
        picture = Bitmap(kPictureSize.width, kPictureSize.height);
        // One framebuffer value for each possible RGB565 pixel, so converting a pixel is a table
        // lookup.
        colours.resize(65536);
        for (int value = 0; value < 65536; ++value) {
            const Rgb rgb = RgbFromPixel(static_cast<Pixel>(value));
            colours[value] =
                SDL_MapRGB(surface->format, static_cast<Uint8>(rgb.red),
                           static_cast<Uint8>(rgb.green), static_cast<Uint8>(rgb.blue));
        }
    }

    // New for the first surface after construction or forget; Recreated when a surface was already
    // known.
    const State state = m_surface != nullptr ? State::Recreated : State::New;
    m_surface = surface;
    m_size = size;
    m_switched = false;
    // The next present shows the whole surface, so the black fill below reaches the screen.
    m_showWhole = true;
    m_direct = direct;
    m_picture = std::move(picture);
    m_colours = std::move(colours);
    m_mapping = mapping;
    // Black everywhere, the margin around the picture included: whatever was on the screen
    // before does not show through.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    return state;
}

void Framebuffer::forget() {
    m_surface = nullptr;
    m_switched = false;
    m_showWhole = false;
}

Framebuffer::PresentResult Framebuffer::present(SDL_Window* window, DisplayCalls& calls,
                                                const Composer& compose,
                                                std::span<const Rect> composed,
                                                std::span<const Rect> shown) {
    // Only what lies in both the picture and the framebuffer is written or shown.
    const Rect screen{0, 0, kPictureSize.width, kPictureSize.height};
    // Clips each area to the picture, then to the framebuffer's whole pixels, and drops empty
    // results.
    const auto fitting = [&](std::span<const Rect> areas) {
        std::vector<Rect> inside;
        inside.reserve(areas.size());
        for (const Rect& area : areas)
            if (const Rect part = FittingPart(area.intersected(screen), m_mapping, m_size);
                !part.isEmpty())
                inside.push_back(part);
        return inside;
    };
    // With no surface nothing can be shown; the result is NotShown only when some shown area lies
    // in the picture, so an empty request counts as shown.
    if (!m_surface) {
        const bool anyVisible = std::any_of(shown.begin(), shown.end(), [&](const Rect& area) {
            return !area.intersected(screen).isEmpty();
        });
        return anyVisible ? PresentResult::NotShown : PresentResult::Shown;
    }
    const std::vector<Rect> toCompose = fitting(composed);
    const std::vector<Rect> toShow = fitting(shown);
    // Nothing to show and no whole-surface update pending means the frame is already on the
    // screen.
    if (toShow.empty() && !m_showWhole)
        return PresentResult::Shown;

    if (!toCompose.empty()) {
        // A failed lock gives up before composing and leaves m_showWhole as it was.
        if (!calls.lock(m_surface))
            return PresentResult::NotShown;
        if (m_direct)
            composeDirect(compose, toCompose);
        else
            composeConverted(compose, toCompose);
        calls.unlock(m_surface);
    }

    std::vector<SDL_Rect> areas;
    if (m_showWhole) {
        areas.push_back({0, 0, m_size.width, m_size.height});
    } else {
        areas.reserve(toShow.size());
        for (const Rect& area : toShow)
            areas.push_back({m_mapping.offset.x + area.x * m_mapping.scale,
                             m_mapping.offset.y + area.y * m_mapping.scale,
                             area.width * m_mapping.scale, area.height * m_mapping.scale});
    }
    if (!calls.update(window, areas))
        return PresentResult::NotShown;
    // Cleared only after a successful update, so a failed update repeats the whole-window update
    // next time.
    m_showWhole = false;
    return PresentResult::Shown;
}

void Framebuffer::composeDirect(const Composer& compose, std::span<const Rect> areas) {
    // Straight into the framebuffer: no copy at all.
    const PixelTarget target{
        reinterpret_cast<Pixel*>(static_cast<unsigned char*>(m_surface->pixels) +
                                 m_mapping.offset.y * m_surface->pitch) +
            m_mapping.offset.x,
        kPictureSize.width, kPictureSize.height, m_surface->pitch / 2};
    for (const Rect& area : areas)
        compose(target, area);
}

void Framebuffer::composeConverted(const Composer& compose, std::span<const Rect> areas) {
    const PixelTarget picture = m_picture.target();
    for (const Rect& area : areas) {
        compose(picture, area);
        // BytesPerPixel picks the writer; any value above 3 is written as 4 bytes.
        switch (m_surface->format->BytesPerPixel) {
        case 1:
            ConvertArea<1>(picture, area, m_surface, m_mapping, m_colours);
            break;
        case 2:
            ConvertArea<2>(picture, area, m_surface, m_mapping, m_colours);
            break;
        case 3:
            ConvertArea<3>(picture, area, m_surface, m_mapping, m_colours);
            break;
        default:
            ConvertArea<4>(picture, area, m_surface, m_mapping, m_colours);
            break;
        }
    }
}

} // namespace platform
