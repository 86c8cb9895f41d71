/*
 * Opens a TrueType font from memory through SDL_ttf, either at construction or on its first use,
 * and derives its line and ink metrics at that moment. Widths and fitting lengths go straight to
 * SDL_ttf. Drawing renders a string once into an 8-bit coverage map, keeps it in a size-limited
 * cache keyed by the text, and blends it onto RGB565 pixels clipped to the target.
 */
#include "platform/Font.h"

#include "platform/FailureReport.h"
#include "platform/Utf8.h"

#include "assets/Assets.h"
#include "platform/Sdl.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace platform {

struct Font::Handle {
    // Declared first so that the library is released after the font is closed.
    FontLibraryReference library;
    FontPointer font;
};

Font::Font(std::span<const unsigned char> ttfBytes, int pixelSize)
    : Font(ttfBytes, pixelSize, Opening::Now) {}

Font::Font(std::span<const unsigned char> ttfBytes, int pixelSize, Opening opening)
    : m_bytes(ttfBytes), m_pixelSize(pixelSize), m_renderings(CacheCapacity) {
    if (opening == Opening::Now)
        handle();
}

// Every measurement and drawing passes through here, so the metrics are filled before anything
// reads them.
const Font::Handle& Font::handle() const {
    if (m_handle)
        return *m_handle;
    if (m_bytes.empty())
        throw std::runtime_error("Font data is empty");
    auto handle = std::make_unique<Handle>();
    SDL_RWops* stream = SDL_RWFromConstMem(m_bytes.data(), static_cast<int>(m_bytes.size()));
    if (!stream)
        throw std::runtime_error(std::string("Font data cannot be read: ") + SDL_GetError());
    // The font takes over the stream, and closes it when the font is closed.
    handle->font.reset(TTF_OpenFontRW(stream, 1, m_pixelSize));
    if (!handle->font)
        throw std::runtime_error(std::string("Font cannot be opened: ") + TTF_GetError());
    TTF_Font* font = handle->font.get();
    TTF_SetFontHinting(font, TTF_HINTING_NORMAL);
    Metrics metrics;
    metrics.lineHeight = TTF_FontHeight(font);
    metrics.ascent = TTF_FontAscent(font);
    // Heights above the baseline of the highest and lowest letters; the underscore usually
    // reaches below the font's declared descent.
    int highest = 0;
    int lowest = 0;
    // Probes an accented capital, tall and descending letters, the underscore and the bar; a glyph
    // the font lacks makes TTF_GlyphMetrics fail and is skipped.
    for (const Uint16 character : {u'\u00c4', u'l', u'g', u'_', u'|'}) {
        int minimumX = 0, maximumX = 0, minimumY = 0, maximumY = 0, advance = 0;
        if (TTF_GlyphMetrics(font, character, &minimumX, &maximumX, &minimumY, &maximumY,
                             &advance) != 0)
            continue;
        highest = std::max(highest, maximumY);
        lowest = std::min(lowest, minimumY);
    }
    // When no probe reached above or below the baseline, the font's declared ascent and descent
    // stand in.
    if (highest == 0)
        highest = metrics.ascent;
    if (lowest == 0)
        lowest = TTF_FontDescent(font);
    // Both are measured from the line's top: with ascent 11, highest 12 and lowest -3, inkTop is
    // -1 (one row above the line) and inkBottom is 14.
    metrics.inkTop = metrics.ascent - highest;
    metrics.inkBottom = metrics.ascent - lowest;
    m_metrics = metrics;
    // Stored last, so an exception above leaves no half-made handle and the next call tries again.
    m_handle = std::move(handle);
    return *m_handle;
}

const Font::Metrics& Font::metrics() const {
    handle();
    return m_metrics;
}

Font::~Font() = default;

const Font& Font::Default() {
    static const Font font(assets::Find("DejaVuSans.ttf"), 11, Opening::OnFirstUse);
    return font;
}

int Font::textWidth(std::string_view utf8) const {
    if (utf8.empty())
        return 0;
    int width = 0;
    int height = 0;
    // Copied into a std::string because SDL_ttf needs null-terminated text; a measuring failure
    // counts as width 0.
    if (TTF_SizeUTF8(handle().font.get(), std::string(utf8).c_str(), &width, &height) != 0)
        return 0;
    return width;
}

std::size_t Font::fittingLength(std::string_view utf8, int width) const {
    if (utf8.empty() || width <= 0)
        return 0;
    int extent = 0;
    int count = 0;
    if (TTF_MeasureUTF8(handle().font.get(), std::string(utf8).c_str(), width, &extent, &count) !=
        0)
        return 0;
    std::size_t length = 0;
    // SDL_ttf counts letters, so the count is turned into bytes by stepping over that many UTF-8
    // code points, stopping at the end of the text.
    for (int letter = 0; letter < count && length < utf8.size(); ++letter)
        length = NextCodePoint(utf8, length);
    return length;
}

void Font::drawText(const PixelTarget& target, Point topLeft, std::string_view utf8, Pixel colour,
                    Rect clip) const {
    if (utf8.empty())
        return;
    const Rect visible = clip.intersected(target.bounds());
    // The band runs from topLeft to the visible right edge and is max(lineHeight, inkBottom) tall,
    // so text lying wholly out of view returns before anything is rendered or cached.
    const Rect line{topLeft.x, topLeft.y, visible.right() - topLeft.x,
                    std::max(lineHeight(), inkBottom())};
    if (line.intersected(visible).isEmpty())
        return;
    const Coverage& coverage = coverageOf(utf8);
    const Rect area =
        Rect{topLeft.x, topLeft.y, coverage.width, coverage.height}.intersected(visible);
    const Rgb ink = RgbFromPixel(colour);
    for (int y = area.y; y < area.bottom(); ++y) {
        const std::uint8_t* amounts =
            coverage.values.data() + static_cast<std::size_t>(y - topLeft.y) * coverage.width;
        for (int x = area.x; x < area.right(); ++x) {
            const int amount = amounts[x - topLeft.x];
            if (amount == 0)
                continue;
            Pixel& pixel = target.at(x, y);
            // Full coverage writes the colour as is; partial coverage blends each channel with
            // rounding, e.g. amount 128, over 200, under 0 gives (25600 + 127) / 255 = 100.
            if (amount == 255) {
                pixel = colour;
                continue;
            }
            const Rgb under = RgbFromPixel(pixel);
            const auto mix = [amount](int over, int below) {
                return (over * amount + below * (255 - amount) + 127) / 255;
            };
            pixel = Rgb565(mix(ink.red, under.red), mix(ink.green, under.green),
                           mix(ink.blue, under.blue));
        }
    }
}

// A hit returns the kept map; a miss renders the text and stores the result under that text,
// including the empty coverage of a failed rendering.
const Coverage& Font::coverageOf(std::string_view utf8) const {
    std::string key(utf8);
    if (const Coverage* kept = m_renderings.find(key))
        return *kept;
    Coverage coverage = render(key);
    return m_renderings.insert(std::move(key), std::move(coverage));
}

Coverage Font::render(const std::string& utf8) const {
    // Rendered in white: SDL_ttf puts the glyph coverage into the alpha channel.
    SurfacePointer surface(
        TTF_RenderUTF8_Blended(handle().font.get(), utf8.c_str(), SDL_Color{255, 255, 255, 255}));
    // Converted to ARGB8888 so that each pixel is one 32-bit word whose top byte is alpha,
    // whatever format the renderer returned.
    SurfacePointer pixels(
        surface ? SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    // A failure is reported once and yields an empty coverage, which draws nothing.
    if (!pixels || SDL_LockSurface(pixels.get()) != 0) {
        ReportFailure(PlatformFailure::TextRendering, SDL_GetError());
        return {};
    }
    Coverage coverage;
    coverage.width = pixels->w;
    coverage.height = pixels->h;
    coverage.values.resize(static_cast<std::size_t>(pixels->w) * pixels->h);
    for (int y = 0; y < pixels->h; ++y) {
        // Rows are stepped by pitch, which may exceed the width times four.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const unsigned char*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < pixels->w; ++x)
            coverage.values[static_cast<std::size_t>(y) * pixels->w + x] =
                static_cast<std::uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(pixels.get());
    return coverage;
}

} // namespace platform
