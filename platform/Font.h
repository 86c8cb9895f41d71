// Text drawing over SDL_ttf: antialiased UTF-8 text blended onto RGB565 pixels.
//
// Every Font holds its own reference on the font library (TTF_Init and TTF_Quit are counted),
// so a font may outlive the SdlSession that started the program: the library is shut down only
// when the last font and the session are gone. This is what makes Font::Default(), which lives
// until the program exits, safe to destroy after main() has returned.
#pragma once

#include "pixels/Pixels.h"
#include "platform/CoverageCache.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class Font {
public:
    // Opens a TrueType font from memory; `ttfBytes` must outlive the font. Throws
    // std::runtime_error when the bytes are not a usable font.
    Font(std::span<const unsigned char> ttfBytes, int pixelSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The program's text font, DejaVu Sans at 11 pixels, built into the executable. Opened when
    // text is first measured or drawn, kept until the program exits.
    static const Font& Default();

    // Distance between the tops of two lines; every line of drawn text is this tall.
    int lineHeight() const { return metrics().lineHeight; }
    // Distance from the top of a line to its baseline.
    int ascent() const { return metrics().ascent; }
    int textWidth(std::string_view utf8) const;
    // The byte length of about the longest start of the text that fits in `width` pixels, at a
    // code point boundary: one pass over the text, a first guess for finding a letter under a
    // position.
    std::size_t fittingLength(std::string_view utf8, int width) const;

    // The rows that letters cover, from the top of the line: from the top of accented capitals
    // (inkTop) to just below the underscore (inkBottom). Some of them lie outside lineHeight().
    int inkTop() const { return metrics().inkTop; }
    int inkBottom() const { return metrics().inkBottom; }
    // Where the top of a line goes, from the top of a box `height` tall, so that its letters
    // sit centred in the box.
    int centredLineTop(int height) const {
        return (height - (inkBottom() - inkTop())) / 2 - inkTop();
    }

    // Draws one line of text with the top of its line at `topLeft`, limited to `clip` and the
    // target. Line breaks are not interpreted.
    void drawText(const PixelTarget& target, Point topLeft, std::string_view utf8, Pixel colour,
                  Rect clip) const;

    // What the renderings kept for drawing again may take, in bytes of coverage and text.
    static constexpr std::size_t CacheCapacity = 1024 * 1024;

private:
    // The SDL_ttf objects, kept out of this header so that its users need no SDL.
    struct Handle;

    const Coverage& coverageOf(std::string_view utf8) const;
    Coverage render(const std::string& utf8) const;

    struct Metrics {
        int lineHeight = 0;
        int ascent = 0;
        int inkTop = 0;
        int inkBottom = 0;
    };

    enum class Opening { Now, OnFirstUse };
    Font(std::span<const unsigned char> ttfBytes, int pixelSize, Opening opening);
    // The opened font; the built-in one opens here on its first use.
    const Handle& handle() const;
    const Metrics& metrics() const;

    std::span<const unsigned char> m_bytes;
    int m_pixelSize = 0;
    mutable std::unique_ptr<Handle> m_handle;
    mutable Metrics m_metrics;
    mutable CoverageCache m_renderings;
};

} // namespace platform
