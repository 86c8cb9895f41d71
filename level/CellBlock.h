// A rectangle of cells and the values it holds, cut out of a level or read from text. CellRect
// speaks in grid coordinates (columns from the left, rows from the top, as in CellIndex); a
// CellBlock owns width x height values in row-major order, with no position of its own.
#pragma once

#include "level/LevelGrid.h"

#include <vector>

namespace level {

struct CellRect {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;

    int right() const { return column + width; } // one past the last column
    int bottom() const { return row + height; }  // one past the last row
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

inline constexpr CellRect kWholeLevel{0, 0, kColumns, kRows};

// The cells from `corner` to `opposite`, both included, whichever way round they lie.
CellRect RectBetween(CellIndex corner, CellIndex opposite);

class CellBlock {
public:
    CellBlock() = default;
    // width x height cells, all 0; both at least 1.
    CellBlock(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Both throw std::out_of_range outside the block.
    TileType value(int column, int row) const;
    void setValue(int column, int row, TileType value);

    friend bool operator==(const CellBlock&, const CellBlock&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<TileType> m_values;
};

} // namespace level
