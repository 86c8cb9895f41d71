/*
 * Draws one-line text labels in the font built into the assets onto RGB pictures, through
 * FreeType. The constructor opens the font at kPixelSize and takes its ascent and line height from
 * it; glyph renders each code point once into a coverage bitmap cached in m_glyphs. textWidth and
 * fitted add up glyph advances over the decoded UTF-8, fitted cutting the text with an ellipsis,
 * and draw blends the fitted glyphs' coverage into the picture, clipped to the span and the
 * picture.
 */
#include "tool/LabelFont.h"

#include "assets/Assets.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tool {

namespace {

constexpr int kPixelSize = 11;
constexpr char32_t kReplacement = U'\uFFFD';
constexpr char32_t kEllipsis = U'\u2026';

// The code points of UTF-8 text; a byte that starts no valid sequence is the replacement
// character.
std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> points;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        // The lead byte gives the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; any
        // other byte, a stray continuation byte included, is 0 and so invalid.
        const int length = byte < 0x80       ? 1
                           : byte >> 5 == 6  ? 2
                           : byte >> 4 == 14 ? 3
                           : byte >> 3 == 30 ? 4
                                             : 0;
        // The lead byte's payload bits, then six bits per continuation byte: E2 80 A6 gives 0x2,
        // then 0x80, then 0x2026, "…".
        char32_t point = length == 1 ? byte : length == 2 ? byte & 0x1f : byte & (0x7f >> length);
        bool valid = length > 0 && at + length <= utf8.size();
        for (int index = 1; valid && index < length; ++index) {
            const auto next = static_cast<unsigned char>(utf8[at + index]);
            valid = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        points.push_back(valid ? point : kReplacement);
        // An invalid sequence skips only its first byte: a cut "\xE2\x80" at the end gives two
        // replacement characters.
        at += valid ? length : 1;
    }
    return points;
}

// FreeType's 26.6 fixed point rounded up to whole pixels: 640 is 10, 641 is 11.
int Ceiling(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}

} // namespace

RgbPicture::RgbPicture(int width, int height, std::uint32_t colour)
    : width(width), height(height), rgb(static_cast<std::size_t>(width) * height * 3) {
    fill(0, 0, width, height, colour);
}

void RgbPicture::fill(int left, int top, int fillWidth, int fillHeight, std::uint32_t colour) {
    // Clipped on all four sides, so a rectangle wholly outside the picture paints nothing.
    const int right = std::min(width, left + fillWidth),
              bottom = std::min(height, top + fillHeight);
    for (int y = std::max(0, top); y < bottom; ++y)
        for (int x = std::max(0, left); x < right; ++x) {
            unsigned char* pixel = at(x, y);
            pixel[0] = static_cast<unsigned char>(colour >> 16);
            pixel[1] = static_cast<unsigned char>(colour >> 8);
            pixel[2] = static_cast<unsigned char>(colour);
        }
}

// FreeType and the face, released in that order's reverse.
struct LabelFont::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

LabelFont::LabelFont() : m_library(std::make_unique<Library>()) {
    const std::span<const unsigned char> bytes = assets::Find("DejaVuSans.ttf");
    if (bytes.empty())
        throw std::runtime_error("the built-in font is missing");
    // FreeType reads the face from these bytes without copying them, so they must outlive the
    // face.
    if (FT_Init_FreeType(&m_library->library) != 0 ||
        FT_New_Memory_Face(m_library->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                           &m_library->face) != 0 ||
        FT_Set_Pixel_Sizes(m_library->face, 0, kPixelSize) != 0)
        throw std::runtime_error("the built-in font cannot be opened");
    const FT_Size_Metrics& metrics = m_library->face->size->metrics;
    m_ascent = Ceiling(metrics.ascender);
    // The descender is negative below the baseline; negated and rounded up, it is the depth below
    // the baseline.
    m_lineHeight = m_ascent + Ceiling(-metrics.descender);
}

LabelFont::~LabelFont() = default;

// std::map keeps each element in place as others are added, so a returned reference stays valid
// while fitted and draw ask for more glyphs.
const LabelFont::Glyph& LabelFont::glyph(char32_t codePoint) const {
    if (const auto known = m_glyphs.find(codePoint); known != m_glyphs.end())
        return known->second;
    Glyph made;
    FT_Face face = m_library->face;
    FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // A code point the font lacks gets the replacement character's glyph, cached under its own
    // code point.
    if (index == 0)
        index = FT_Get_Char_Index(face, kReplacement);
    // On failure the empty Glyph is cached: no advance and no bitmap, so the character takes no
    // room and draws nothing.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        made.left = face->glyph->bitmap_left;
        made.top = face->glyph->bitmap_top;
        // Rounded to the nearest pixel: 416 (6.5 pixels) gives 7.
        made.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        made.width = static_cast<int>(bitmap.width);
        made.rows = static_cast<int>(bitmap.rows);
        made.coverage.resize(static_cast<std::size_t>(made.width) * made.rows);
        // Copied row by row, as the bitmap's pitch can exceed its width.
        for (int row = 0; row < made.rows; ++row)
            std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, made.width,
                        made.coverage.begin() + row * made.width);
    }
    return m_glyphs.emplace(codePoint, std::move(made)).first->second;
}

int LabelFont::textWidth(std::string_view utf8) const {
    int width = 0;
    for (const char32_t point : CodePoints(utf8))
        width += glyph(point).advance;
    return width;
}

std::vector<char32_t> LabelFont::fitted(std::string_view utf8, int width) const {
    std::vector<char32_t> points = CodePoints(utf8);
    int total = 0;
    for (const char32_t point : points)
        total += glyph(point).advance;
    if (total <= width)
        return points;
    // With width 30, advances of 7 and an ellipsis of 11, room is 19 and two characters (14) are
    // kept; when room is below the first advance only "…" is left.
    const int room = width - glyph(kEllipsis).advance;
    std::size_t kept = 0;
    for (int used = 0; kept < points.size() && used + glyph(points[kept]).advance <= room; ++kept)
        used += glyph(points[kept]).advance;
    points.resize(kept);
    points.push_back(kEllipsis);
    return points;
}

void LabelFont::draw(RgbPicture& picture, int left, int top, int width, std::string_view utf8,
                     std::uint32_t colour) const {
    const int right = std::min(picture.width, left + width);
    const int ink[3] = {static_cast<int>(colour >> 16 & 0xff), static_cast<int>(colour >> 8 & 0xff),
                        static_cast<int>(colour & 0xff)};
    int pen = left;
    const int baseline = top + m_ascent;
    for (const char32_t point : fitted(utf8, width)) {
        const Glyph& shape = glyph(point);
        for (int row = 0; row < shape.rows; ++row) {
            const int y = baseline - shape.top + row;
            if (y < 0 || y >= picture.height)
                continue;
            for (int column = 0; column < shape.width; ++column) {
                const int x = pen + shape.left + column;
                const int coverage =
                    shape.coverage[static_cast<std::size_t>(row) * shape.width + column];
                // Columns outside [max(0, left), right) or without coverage are left as they are.
                if (x < std::max(0, left) || x >= right || coverage == 0)
                    continue;
                unsigned char* pixel = picture.at(x, y);
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = static_cast<unsigned char>(
                        pixel[channel] + ((ink[channel] - pixel[channel]) * coverage + 127) / 255);
            }
        }
        pen += shape.advance;
    }
}

} // namespace tool
