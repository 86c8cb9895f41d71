/*
 * Painting operations applied in place to a LevelGrid, all going through cell() and setCell(),
 * with CellIndexOf turning a column and row into an index. Shift and mirror first take a CellBlock
 * copy of the area through CopyCells and then write every cell from that copy, so no source cell
 * is overwritten before it is read. Paste clips the block to the grid, and ChangedCells compares
 * two grids cell by cell.
 */
#include "level/LevelTools.h"

#include <algorithm>
#include <array>

namespace level {

void FloodFill(LevelGrid& grid, CellIndex start, TileType value) {
    const TileType region = grid.cell(start);
    // Filling a region with the value it already holds would never end: every neighbour set to
    // `value` would still match `region` and be pushed again.
    if (region == value)
        return;
    // Used last in, first out, as a stack; its size bound rests on the rule stated inside the
    // loop.
    std::array<CellIndex, kCellCount> pending{};
    std::size_t count = 0;
    grid.setCell(start, value);
    pending[count++] = start;
    while (count > 0) {
        for (const CellIndex next : Neighbours(pending[--count])) {
            if (grid.cell(next) != region)
                continue;
            // Set when queued, so that no cell is queued twice: the queue never outgrows the grid.
            grid.setCell(next, value);
            pending[count++] = next;
        }
    }
}

void FillCells(LevelGrid& grid, CellRect area, TileType value) {
    for (int row = area.row; row < area.bottom(); ++row)
        for (int column = area.column; column < area.right(); ++column)
            grid.setCell(CellIndexOf(column, row), value);
}

void ReplaceValue(LevelGrid& grid, CellRect area, TileType from, TileType to) {
    for (int row = area.row; row < area.bottom(); ++row)
        for (int column = area.column; column < area.right(); ++column)
            if (grid.cell(CellIndexOf(column, row)) == from)
                grid.setCell(CellIndexOf(column, row), to);
}

void ShiftCells(LevelGrid& grid, CellRect area, ShiftDirection direction) {
    const CellBlock old = CopyCells(grid, area);
    const int width = area.width;
    const int height = area.height;
    int byColumns = 0;
    int byRows = 0;
    // The offset is added modulo the size, so Left uses width - 1 instead of -1 to keep the sum
    // non-negative. With width 5, column 0 goes to (0 + 4) % 5 = 4 and column 3 to 2; Right sends
    // column 4 to (4 + 1) % 5 = 0.
    switch (direction) {
    case ShiftDirection::Left:
        byColumns = width - 1;
        break;
    case ShiftDirection::Right:
        byColumns = 1;
        break;
    case ShiftDirection::Up:
        byRows = height - 1;
        break;
    case ShiftDirection::Down:
        byRows = 1;
        break;
    }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            grid.setCell(CellIndexOf(area.column + (column + byColumns) % width,
                                     area.row + (row + byRows) % height),
                         old.value(column, row));
}

void MirrorCells(LevelGrid& grid, CellRect area, MirrorAxis axis) {
    const CellBlock old = CopyCells(grid, area);
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column) {
            // Reads come from the copy because the mirrored source cell may already have been
            // written: with width 4, column 0 takes old column 3 and column 3 takes old column 0.
            const int fromColumn = axis == MirrorAxis::LeftRight ? area.width - 1 - column : column;
            const int fromRow = axis == MirrorAxis::TopBottom ? area.height - 1 - row : row;
            grid.setCell(CellIndexOf(area.column + column, area.row + row),
                         old.value(fromColumn, fromRow));
        }
}

CellBlock CopyCells(const LevelGrid& grid, CellRect area) {
    CellBlock block(area.width, area.height);
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            block.setValue(column, row,
                           grid.cell(CellIndexOf(area.column + column, area.row + row)));
    return block;
}

void PasteCells(LevelGrid& grid, const CellBlock& block, int column, int row) {
    // Negative positions skip the block's leading rows or columns, and positions near the far edge
    // cut off its end. A 5-wide block at column -2 writes block columns 2 to 4 into grid columns 0
    // to 2; at column 22 only block columns 0 and 1 are written.
    const int firstRow = std::max(0, -row);
    const int firstColumn = std::max(0, -column);
    const int lastRow = std::min(block.height(), kRows - row);
    const int lastColumn = std::min(block.width(), kColumns - column);
    for (int y = firstRow; y < lastRow; ++y)
        for (int x = firstColumn; x < lastColumn; ++x)
            grid.setCell(CellIndexOf(column + x, row + y), block.value(x, y));
}

std::vector<CellChange> ChangedCells(const LevelGrid& before, const LevelGrid& after) {
    std::vector<CellChange> changes;
    // Walking the indices upward yields the changes in CellIndex order; identical grids give an
    // empty vector.
    for (CellIndex cell = 0; cell < kCellCount; ++cell)
        if (before.cell(cell) != after.cell(cell))
            changes.push_back({cell, before.cell(cell), after.cell(cell)});
    return changes;
}

} // namespace level
