/*
 * Checked cell access, the 1-based place text that messages use, and clearing, all over the grid's
 * flat array of 264 cells.
 */
#include "level/LevelGrid.h"

#include <algorithm>

namespace level {

TileType LevelGrid::cell(CellIndex index) const {
    return m_cells.at(static_cast<std::size_t>(index));
}

void LevelGrid::setCell(CellIndex index, TileType type) {
    m_cells.at(static_cast<std::size_t>(index)) = type;
}

// Cell 25 is row 1, column 1 counted from 0, so it gives "row 2, column 2".
std::string RowAndColumn(CellIndex cell) {
    return "row " + std::to_string(RowOf(cell) + 1) + ", column " +
           std::to_string(ColumnOf(cell) + 1);
}

void ClearGrid(LevelGrid& grid) {
    std::fill(grid.cells().begin(), grid.cells().end(), 0);
}

} // namespace level
