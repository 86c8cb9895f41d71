// Where the level's cells lie in screen pixels, and which cell a pixel belongs to: the one place
// where pixels meet cells. The press, the selection frame, the tile painting, the grid area's
// picture and the level tool's pictures all measure cells here. Screen pixels have their origin
// at the top-left corner of the screen, x to the right and y downwards.
#pragma once

#include "level/CellBlock.h"
#include "level/LevelGrid.h"
#include "pixels/Geometry.h"

#include <optional>

namespace drawing {

class GridGeometry {
public:
    // Cell 0's picture has its top-left pixel at `origin`; each next column lies `pitch.width`
    // pixels to the right, each next row `pitch.height` pixels lower. A picture is `tile` big and
    // leaves the rest of its pitch, a one-pixel strip right of and below it, to the next cell.
    // The grid lines run through the first column and row of each cell's picture. Points of
    // `area` (from (0, 0)) select a cell: its click area starts at `hitOrigin` plus its pitch, so
    // that it lies 4 pixels left of and 1 pixel below its picture.
    platform::Point origin;
    platform::Size pitch;
    platform::Size tile;
    platform::Point hitOrigin;
    platform::Size area;

    // Top-left pixel of the cell's picture.
    constexpr platform::Point cellOrigin(level::CellIndex cell) const {
        return {origin.x + level::ColumnOf(cell) * pitch.width,
                origin.y + level::RowOf(cell) * pitch.height};
    }

    // The pixels of the cell's picture.
    constexpr platform::Rect cellRect(level::CellIndex cell) const {
        const platform::Point at = cellOrigin(cell);
        return {at.x, at.y, tile.width, tile.height};
    }

    // The cell whose click area holds the point; none outside the area (a negative coordinate,
    // x at or right of area.width, y at or below area.height).
    constexpr std::optional<level::CellIndex> cellAt(platform::Point point) const {
        // The bounds come first: outside them the division below could name a cell past the grid
        // (column 24, row 11), and near INT_MIN the subtraction would overflow.
        if (point.x < 0 || point.y < 0 || point.x >= area.width || point.y >= area.height)
            return std::nullopt;
        // Truncating division: the pixels before the hit origin still fall into column 0 and
        // row 0.
        return level::CellIndexOf((point.x - hitOrigin.x) / pitch.width,
                                  (point.y - hitOrigin.y) / pitch.height);
    }

    // The grid lines around the cells: the rectangle whose one-pixel border lies on them.
    constexpr platform::Rect frameAround(level::CellRect cells) const {
        return {origin.x + cells.column * pitch.width, origin.y + cells.row * pitch.height,
                cells.width * pitch.width + 1, cells.height * pitch.height + 1};
    }
};

// The editor's grid: 24 x 11 cells of 31 x 22 pixel pictures every 32 x 23 pixels, in the area
// x < 780, y < 260 of the screen.
inline constexpr GridGeometry kScreenGrid{.origin = {16, 11},
                                          .pitch = {32, 23},
                                          .tile = {31, 22},
                                          .hitOrigin = {12, 12},
                                          .area = {780, 260}};

} // namespace drawing
