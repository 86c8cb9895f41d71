// LevelGrid owns the 24 x 11 cells of the one level being edited, each holding a TileType, and
// the geometry that ties a cell to the screen. Cells are addressed by CellIndex (row * 24 +
// column, row-major from the top-left); the geometry speaks in screen pixels with the origin at
// the top-left corner of the screen, x to the right and y downwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace level {

using TileType = std::int32_t; // value stored in a cell; 0..4 are the five tile types
using CellIndex = int;         // row * 24 + column

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(ScreenPoint, ScreenPoint) = default;
};

inline constexpr int kColumns = 24, kRows = 11, kCellCount = 264;
inline constexpr int kCellPitchX = 32, kCellPitchY = 23, kTileWidth = 31, kTileHeight = 22;
// Where cell 0's picture is drawn, and where the area that selects cell 0 is measured from. The
// two differ on purpose: a cell's click area starts 4 pixels left of and 1 pixel below its picture.
inline constexpr ScreenPoint kDrawOrigin{16, 11}, kHitOrigin{12, 12};
inline constexpr int kClickAreaRight = 780, kClickAreaBottom = 260; // x < 780 and y < 260 accepted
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

// Top-left pixel of the cell's 31 x 22 picture.
ScreenPoint CellOrigin(CellIndex index);

// The cell whose click area holds the point; nullopt outside the click area (x >= 780, y >= 260,
// or a negative coordinate).
std::optional<CellIndex> CellAtPoint(ScreenPoint point);

// Sets every cell to 0.
void ClearGrid(LevelGrid& grid);

} // namespace level
