/*
 * Frames are driven by a table. kFrames gives each FrameStyle an outer ring and an optional inner
 * ring of tones, and ColourOf turns each tone into a palette colour at paint time. paintButton and
 * paintArrowButton layer a face fill, a frame and a triangle, all through FillRect with the clip.
 * paintTrack and paintFocusRectangle write pixels directly, after limiting themselves to the clip
 * and the target's bounds.
 */
#include "toolkit/StylePainter.h"

#include <array>
#include <optional>

namespace platform {

namespace {

enum class Tone { Face, Highlight, Shadow, DarkShadow };

struct Ring {
    Tone topLeft;
    Tone bottomRight;
};

struct FrameRow {
    FrameStyle style;
    Ring outer;
    std::optional<Ring> inner;
};

// paintFrame looks rows up by style, so their order does not matter. A style with no row gets its
// face but no frame.
constexpr std::array<FrameRow, 6> kFrames{{
    {FrameStyle::Field, {Tone::Shadow, Tone::Highlight}, Ring{Tone::DarkShadow, Tone::Face}},
    {FrameStyle::Button, {Tone::Face, Tone::DarkShadow}, Ring{Tone::Highlight, Tone::Shadow}},
    {FrameStyle::ButtonPressed, {Tone::Shadow, Tone::Shadow}, std::nullopt},
    {FrameStyle::Box, {Tone::Highlight, Tone::DarkShadow}, Ring{Tone::Face, Tone::Shadow}},
    {FrameStyle::PushButtonPressed,
     {Tone::DarkShadow, Tone::Highlight},
     Ring{Tone::Face, Tone::Shadow}},
    {FrameStyle::Outline, {Tone::DarkShadow, Tone::DarkShadow}, std::nullopt},
}};

Pixel ColourOf(Tone tone, const Palette& palette) {
    switch (tone) {
    case Tone::Face:
        return palette.face;
    case Tone::Highlight:
        return palette.highlight;
    case Tone::Shadow:
        return palette.shadow;
    case Tone::DarkShadow:
        return palette.darkShadow;
    }
    // A value outside the enumeration falls back to the face colour.
    return palette.face;
}

} // namespace

StylePainter::StylePainter(const PixelTarget& target, Rect clip, const Palette& palette)
    : m_target(target), m_clip(clip), m_palette(palette) {}

void StylePainter::paintEdge(Rect area, Pixel topLeft, Pixel bottomRight) const {
    if (area.isEmpty())
        return;
    // The bottom and right lines are drawn last, so the bottom-left and top-right corner pixels
    // take the bottomRight colour.
    FillRect(m_target, {area.x, area.y, area.width, 1}, topLeft, m_clip);
    FillRect(m_target, {area.x, area.y, 1, area.height}, topLeft, m_clip);
    FillRect(m_target, {area.x, area.bottom() - 1, area.width, 1}, bottomRight, m_clip);
    FillRect(m_target, {area.right() - 1, area.y, 1, area.height}, bottomRight, m_clip);
}

void StylePainter::paintFrame(Rect area, FrameStyle style) const {
    for (const FrameRow& row : kFrames) {
        if (row.style != style)
            continue;
        paintEdge(area, ColourOf(row.outer.topLeft, m_palette),
                  ColourOf(row.outer.bottomRight, m_palette));
        // The inner ring lies one pixel inside the outer one, so a two-ring frame takes two pixels
        // from each side.
        if (row.inner)
            paintEdge(area.shrunk(1), ColourOf(row.inner->topLeft, m_palette),
                      ColourOf(row.inner->bottomRight, m_palette));
    }
}

void StylePainter::paintButton(Rect area, FrameStyle style) const {
    FillRect(m_target, area, m_palette.face, m_clip);
    paintFrame(area, style);
}

void StylePainter::paintArrowButton(Rect area, ArrowDirection direction, ButtonLook look) const {
    paintButton(area, look == ButtonLook::Pressed ? FrameStyle::ButtonPressed : FrameStyle::Button);
    const Point shift = ContentShift(look);
    // This centres the 7 by 4 triangle. A 16 by 16 button puts it 4 pixels in and 6 down, and 5
    // and 7 when pressed.
    const int left = area.x + (area.width - 7) / 2 + shift.x;
    const int top = area.y + (area.height - 4) / 2 + shift.y;
    for (int row = 0; row < 4; ++row) {
        // Rows are 1, 3, 5 and 7 pixels wide for Up, with the tip on top, and the reverse for
        // Down. Each row starts at left + 3 - halfWidth, so every row centres on column left + 3.
        const int halfWidth = direction == ArrowDirection::Up ? row : 3 - row;
        FillRect(m_target, {left + 3 - halfWidth, top + row, 2 * halfWidth + 1, 1},
                 m_palette.buttonText, m_clip);
    }
}

void StylePainter::paintTrack(Rect area) const {
    // Limiting to both the clip and the target's bounds keeps every at() call inside the target.
    const Rect visible = area.intersected(m_clip).intersected(m_target.bounds());
    for (int y = visible.y; y < visible.bottom(); ++y)
        for (int x = visible.x; x < visible.right(); ++x)
            m_target.at(x, y) = (x + y) % 2 == 0 ? m_palette.highlight : m_palette.face;
}

void StylePainter::paintFocusRectangle(Rect area) const {
    const Rect visible = m_clip.intersected(m_target.bounds());
    const auto invert = [&](int x, int y) {
        // Dots follow the parity from the area's corner, so the top-left pixel is always a dot.
        // Inverting twice restores the pixels, so painting the same mark again erases it.
        if ((x - area.x + y - area.y) % 2 == 0 && visible.contains({x, y}))
            m_target.at(x, y) = static_cast<Pixel>(~m_target.at(x, y));
    };
    if (area.isEmpty())
        return;
    for (int x = area.x; x < area.right(); ++x) {
        invert(x, area.y);
        // A one-pixel-high area has a single row, and inverting it twice would undo the dots.
        if (area.height > 1)
            invert(x, area.bottom() - 1);
    }
    // The side columns skip the first and last rows, which the loop above already inverted.
    for (int y = area.y + 1; y < area.bottom() - 1; ++y) {
        invert(area.x, y);
        if (area.width > 1)
            invert(area.right() - 1, y);
    }
}

} // namespace platform
