// The painting tools that change many cells at once: flood fill, filling or clearing a
// rectangle, replacing one value everywhere, shifting with wrap-around, mirroring, copying a
// block out and pasting it back. Each works on a LevelGrid in place; rectangles and paste positions
// are in grid coordinates (columns from the left, rows from the top). Shift and mirror move every
// value as it is, values outside 0 to 4 included; fill, clear and paste write only the cells they
// cover.
#pragma once

#include "level/CellBlock.h"
#include "level/LevelGrid.h"

#include <vector>

namespace level {

// The cells 4-connected to `start` that hold the value `start` holds take `value`.
void FloodFill(LevelGrid& grid, CellIndex start, TileType value);

// Every cell of `area` takes `value`.
void FillCells(LevelGrid& grid, CellRect area, TileType value);

// Every cell of `area` holding `from`, joined to the others or not, takes `to`.
void ReplaceValue(LevelGrid& grid, CellRect area, TileType from, TileType to);

enum class ShiftDirection { Left, Right, Up, Down };
// Every value of `area` moves one cell that way; the one pushed out comes in at the other side.
void ShiftCells(LevelGrid& grid, CellRect area, ShiftDirection direction);

enum class MirrorAxis { LeftRight, TopBottom };
// Left-right swaps the columns of `area` end for end, top-bottom its rows.
void MirrorCells(LevelGrid& grid, CellRect area, MirrorAxis axis);

CellBlock CopyCells(const LevelGrid& grid, CellRect area);

// The block with its top-left cell at (column, row); the part beyond the grid's edges is left out.
void PasteCells(LevelGrid& grid, const CellBlock& block, int column, int row);

// One cell whose value a change replaced.
struct CellChange {
    CellIndex cell = 0;
    TileType before = 0;
    TileType after = 0;
    friend bool operator==(const CellChange&, const CellChange&) = default;
};
// The cells that differ between the two levels, in CellIndex order.
std::vector<CellChange> ChangedCells(const LevelGrid& before, const LevelGrid& after);

} // namespace level
