// LevelGrid owns the 24 x 11 cells of the one level being edited, each holding a TileType.
// Cells are addressed by CellIndex (row * 24 + column, row-major from the top-left); where a cell
// lies on the screen is drawing/GridGeometry.h's to say.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace level {

using TileType = std::int32_t; // value stored in a cell; 0..4 are the five tile types
using CellIndex = int;         // row * 24 + column

inline constexpr int kColumns = 24, kRows = 11, kCellCount = 264;
inline constexpr TileType kTileTypeCount = 5;

constexpr bool IsTileType(TileType t) {
    return t >= 0 && t < kTileTypeCount;
}

// The one rule between a cell's index and its place in the grid: columns from the left and rows
// from the top, both from 0.
constexpr CellIndex CellIndexOf(int column, int row) {
    return row * kColumns + column;
}
constexpr int ColumnOf(CellIndex cell) {
    return cell % kColumns;
}
constexpr int RowOf(CellIndex cell) {
    return cell / kColumns;
}

// The cells that share a side with `cell`: left, right, above, below, those inside the grid.
class CellNeighbours {
public:
    const CellIndex* begin() const { return m_cells.data(); }
    const CellIndex* end() const { return m_cells.data() + m_count; }

private:
    friend constexpr CellNeighbours Neighbours(CellIndex cell);
    std::array<CellIndex, 4> m_cells{};
    int m_count = 0;
};

constexpr CellNeighbours Neighbours(CellIndex cell) {
    CellNeighbours neighbours;
    const int column = ColumnOf(cell), row = RowOf(cell);
    if (column > 0)
        neighbours.m_cells[neighbours.m_count++] = cell - 1;
    if (column < kColumns - 1)
        neighbours.m_cells[neighbours.m_count++] = cell + 1;
    if (row > 0)
        neighbours.m_cells[neighbours.m_count++] = cell - kColumns;
    if (row < kRows - 1)
        neighbours.m_cells[neighbours.m_count++] = cell + kColumns;
    return neighbours;
}

// The cell's place as messages name it: "row R, column C", rows and columns from 1.
std::string RowAndColumn(CellIndex cell);

// The 264 cells, all 0 at start. A cell may hold any 32-bit value: values other than the five
// tile types only arrive from level files, and are kept so that they are written back unchanged.
class LevelGrid {
public:
    // Both throw std::out_of_range for an index outside 0..263.
    TileType cell(CellIndex index) const;
    void setCell(CellIndex index, TileType type);

    // All cells in CellIndex order.
    std::span<const TileType, kCellCount> cells() const { return m_cells; }
    std::span<TileType, kCellCount> cells() { return m_cells; }

    friend bool operator==(const LevelGrid&, const LevelGrid&) = default;

private:
    std::array<TileType, kCellCount> m_cells{};
};

// Sets every cell to 0.
void ClearGrid(LevelGrid& grid);

} // namespace level
