// The editor's built-in font (DejaVu Sans at 11 pixels, as the editor draws its text) for the
// labels of the level tool's pictures, drawn through FreeType onto 8-bit RGB pixels. FreeType is
// linked into the tool statically, so the tool needs no font library at run time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace tool {

// 8-bit RGB pixels, rows from the top, three bytes a pixel.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    RgbPicture() = default;
    RgbPicture(int width, int height, std::uint32_t colour);
    unsigned char* at(int x, int y) {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    const unsigned char* at(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    // Fills the part of the rectangle inside the picture; colour is 0xRRGGBB.
    void fill(int left, int top, int width, int height, std::uint32_t colour);
};

class LabelFont {
public:
    // Throws std::runtime_error when FreeType cannot open the built-in font.
    LabelFont();
    ~LabelFont();
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    // Distance between the tops of two lines, and from the top of a line to its baseline.
    int lineHeight() const { return m_lineHeight; }
    int ascent() const { return m_ascent; }
    // The width of the text drawn in one line (UTF-8; a byte that is not UTF-8 counts as the
    // replacement character).
    int textWidth(std::string_view utf8) const;

    // Draws one line with the top of its line at (left, top), blending colour (0xRRGGBB) by the
    // letters' coverage; nothing is drawn outside [left, left + width) nor outside the picture.
    // A text wider than `width` ends in "…" where it is cut.
    void draw(RgbPicture& picture, int left, int top, int width, std::string_view utf8,
              std::uint32_t colour) const;

private:
    struct Glyph {
        int left = 0;    // from the pen to the bitmap's first column
        int top = 0;     // from the baseline up to the bitmap's first row
        int advance = 0; // pixels to the next pen position
        int width = 0;
        int rows = 0;
        std::vector<unsigned char> coverage;
    };
    struct Library;

    const Glyph& glyph(char32_t codePoint) const;
    // The text's code points, cut with "…" to fit `width`.
    std::vector<char32_t> fitted(std::string_view utf8, int width) const;

    std::unique_ptr<Library> m_library;
    int m_lineHeight = 0;
    int m_ascent = 0;
    mutable std::map<char32_t, Glyph> m_glyphs;
};

} // namespace tool
