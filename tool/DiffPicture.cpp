/*
 * Builds the diff picture on a grey sheet laid out by SheetLayout: both levels are drawn by
 * DrawGridArea and copied in side by side, each with its label below. Every cell the two levels
 * differ in gets a frame on both sides. The changed cells are counted once, and the count appears
 * only in the second label. Frames are drawn after each picture is placed, so the picture cannot
 * cover them. At the end the RGB pixels are encoded as PNG.
 */
#include "tool/DiffPicture.h"

#include "drawing/GridArea.h"
#include "drawing/PictureCatalogue.h"
#include "tool/LabelFont.h"
#include "tool/PngWriter.h"
#include "tool/SheetLayout.h"

#include <algorithm>

namespace tool {

namespace {

constexpr std::uint32_t kBackground = 0x787878; // the sheet's, the editor's grey
constexpr std::uint32_t kLabelColour = 0xffffff;

// Copies the bitmap into the picture at `at`, three bytes per pixel in red, green, blue order. It
// writes each row through a pointer into the picture, so the area must fit inside the picture from
// `at`.
void Place(RgbPicture& picture, const platform::Bitmap& area, platform::Point at) {
    for (int y = 0; y < area.height(); ++y) {
        unsigned char* out = picture.at(at.x, at.y + y);
        for (int x = 0; x < area.width(); ++x, out += 3) {
            const platform::Rgb colour = platform::RgbFromPixel(area.pixel(x, y));
            out[0] = static_cast<unsigned char>(colour.red);
            out[1] = static_cast<unsigned char>(colour.green);
            out[2] = static_cast<unsigned char>(colour.blue);
        }
    }
}

// The one-pixel ring around the cell's 31 x 22 picture, on the lines between cells; in the last
// column and row, whose pictures the area cuts off, its right and bottom sides are the area's
// last column and row of pixels.
void Frame(RgbPicture& picture, level::CellIndex cell, platform::Point at) {
    // left and top lie one pixel above and to the left of the cell's origin; right and bottom lie
    // one past its width and height, clamped to the area's last pixel. Example: a cell whose
    // origin is (31, 22) gets a ring from (30, 21) to (62, 44).
    const level::ScreenPoint origin = level::CellOrigin(cell);
    const int left = origin.x - 1, top = origin.y - 1;
    const int right = std::min(origin.x + level::kTileWidth, drawing::kGridAreaSize.width - 1);
    const int bottom = std::min(origin.y + level::kTileHeight, drawing::kGridAreaSize.height - 1);
    // Four one-pixel strips: top, bottom, left and right. Each spans the whole ring, so the
    // corners are covered.
    picture.fill(at.x + left, at.y + top, right - left + 1, 1, kChangedCellFrame);
    picture.fill(at.x + left, at.y + bottom, right - left + 1, 1, kChangedCellFrame);
    picture.fill(at.x + left, at.y + top, 1, bottom - top + 1, kChangedCellFrame);
    picture.fill(at.x + right, at.y + top, 1, bottom - top + 1, kChangedCellFrame);
}

} // namespace

std::vector<unsigned char> DiffPng(const level::LevelGrid& before, const level::LevelGrid& after,
                                   const std::string& beforeLabel, const std::string& afterLabel) {
    const LabelFont font;
    const SheetLayout layout(2, SheetScale{1, 1}, font.lineHeight(), 2);
    RgbPicture picture(layout.width(), layout.height(), kBackground);
    const drawing::PictureCatalogue catalogue;
    const drawing::TilePictures pictures(catalogue);
    int changed = 0;
    // Each comparison adds 1 when the cell differs and 0 when it does not.
    for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
        changed += before.cell(cell) != after.cell(cell);
    const level::LevelGrid* levels[] = {&before, &after};
    // Example: with an after label of "B", one change gives "B: 1 cell changed" and three give "B:
    // 3 cells changed".
    const std::string labels[] = {beforeLabel, afterLabel + ": " + std::to_string(changed) +
                                                   " cell" + (changed == 1 ? "" : "s") +
                                                   " changed"};
    for (int index = 0; index < 2; ++index) {
        const platform::Point at = layout.pictureAt(index);
        Place(picture, drawing::DrawGridArea(catalogue, pictures, *levels[index]), at);
        // Both pictures get the same frames, so a change shows on either side.
        for (level::CellIndex cell = 0; cell < level::kCellCount; ++cell)
            if (before.cell(cell) != after.cell(cell))
                Frame(picture, cell, at);
        const platform::Point label = layout.labelAt(index);
        font.draw(picture, label.x, label.y, layout.pictureWidth(), labels[index], kLabelColour);
    }
    return EncodeRgbPng(picture.width, picture.height, picture.rgb);
}

} // namespace tool
