#include "level/LevelGrid.h"

#include <algorithm>

namespace level {

TileType LevelGrid::cell(CellIndex index) const {
    return m_cells.at(static_cast<std::size_t>(index));
}

void LevelGrid::setCell(CellIndex index, TileType type) {
    m_cells.at(static_cast<std::size_t>(index)) = type;
}

ScreenPoint CellOrigin(CellIndex index) {
    return {kDrawOrigin.x + ColumnOf(index) * kCellPitchX,
            kDrawOrigin.y + RowOf(index) * kCellPitchY};
}

std::optional<CellIndex> CellAtPoint(ScreenPoint point) {
    // The bounds come first: outside them the division below could name a cell past the grid
    // (column 24, row 11), and near INT_MIN the subtraction would overflow.
    if (point.x < 0 || point.y < 0 || point.x >= kClickAreaRight || point.y >= kClickAreaBottom) {
        return std::nullopt;
    }
    // Truncating division: the 12 pixels before the hit origin (-12..-1) still fall into
    // column 0 and row 0.
    const int column = (point.x - kHitOrigin.x) / kCellPitchX;
    const int row = (point.y - kHitOrigin.y) / kCellPitchY;
    return CellIndexOf(column, row);
}

std::string RowAndColumn(CellIndex cell) {
    return "row " + std::to_string(RowOf(cell) + 1) + ", column " +
           std::to_string(ColumnOf(cell) + 1);
}

void ClearGrid(LevelGrid& grid) {
    std::fill(grid.cells().begin(), grid.cells().end(), 0);
}

} // namespace level
