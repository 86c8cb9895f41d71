/*
 * Builds a rectangle from two grid corners and stores a block's values in one row-major vector,
 * where cell (column, row) sits at index row * width + column. Each read or write checks the cell
 * against width and height first and throws std::out_of_range outside the block.
 */
#include "level/CellBlock.h"

#include <algorithm>
#include <stdexcept>

namespace level {

CellRect RectBetween(CellIndex corner, CellIndex opposite) {
    const int left = std::min(ColumnOf(corner), ColumnOf(opposite));
    const int right = std::max(ColumnOf(corner), ColumnOf(opposite));
    const int top = std::min(RowOf(corner), RowOf(opposite));
    const int bottom = std::max(RowOf(corner), RowOf(opposite));
    // Both corners are included, so corners at column 2 row 5 and column 4 row 3 give column 2,
    // row 3, width 3 and height 3.
    return {left, top, right - left + 1, bottom - top + 1};
}

CellBlock::CellBlock(int width, int height) : m_width(width), m_height(height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("a block has at least one cell");
    m_values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

TileType CellBlock::value(int column, int row) const {
    if (column < 0 || column >= m_width || row < 0 || row >= m_height)
        throw std::out_of_range("cell outside the block");
    return m_values[static_cast<std::size_t>(row * m_width + column)];
}

void CellBlock::setValue(int column, int row, TileType value) {
    if (column < 0 || column >= m_width || row < 0 || row >= m_height)
        throw std::out_of_range("cell outside the block");
    m_values[static_cast<std::size_t>(row * m_width + column)] = value;
}

} // namespace level
