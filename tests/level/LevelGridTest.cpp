#include "level/LevelGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace level {
namespace {

TEST(LevelGridTest, StartsEmptyAndKeepsAnyValue) {
    LevelGrid grid;
    for (const TileType cell : grid.cells()) {
        ASSERT_EQ(cell, 0);
    }
    grid.setCell(0, 4);
    grid.setCell(25, -1);
    grid.setCell(263, INT_MIN);
    EXPECT_EQ(grid.cell(0), 4);
    EXPECT_EQ(grid.cells()[25], -1);
    EXPECT_EQ(grid.cell(263), INT_MIN);
    EXPECT_EQ(grid.cell(1), 0);
    EXPECT_NE(grid, LevelGrid{});
}

TEST(LevelGridTest, IndexOutsideTheGridThrows) {
    LevelGrid grid;
    EXPECT_THROW(grid.cell(kCellCount), std::out_of_range);
    EXPECT_THROW(grid.cell(-1), std::out_of_range);
    EXPECT_THROW(grid.setCell(kCellCount, 1), std::out_of_range);
    EXPECT_EQ(grid, LevelGrid{});
}

TEST(LevelGridTest, ClearGridEmptiesEveryCell) {
    LevelGrid grid;
    for (CellIndex cell = 0; cell < kCellCount; ++cell) {
        grid.setCell(cell, cell % 2 == 0 ? cell % kTileTypeCount : -cell);
    }
    ClearGrid(grid);
    for (CellIndex cell = 0; cell < kCellCount; ++cell) {
        ASSERT_EQ(grid.cell(cell), 0) << "cell " << cell;
    }
}

TEST(LevelGridTest, TileTypesAreZeroToFour) {
    for (const TileType type : {0, 1, 2, 3, 4}) {
        EXPECT_TRUE(IsTileType(type)) << type;
    }
    for (const TileType type : {-1, 5, 7, INT_MIN}) {
        EXPECT_FALSE(IsTileType(type)) << type;
    }
}

// Corners have two neighbours, other cells of the edges three, the rest four; each shares a side.
TEST(NeighboursTest, CornersEdgesAndMiddle) {
    const struct {
        CellIndex cell;
        std::vector<CellIndex> neighbours; // left, right, above, below
    } cases[] = {
        {0, {1, 24}},                // top-left corner
        {23, {22, 47}},              // top-right corner
        {240, {241, 216}},           // bottom-left corner
        {263, {262, 239}},           // bottom-right corner
        {5, {4, 6, 29}},             // top edge
        {250, {249, 251, 226}},      // bottom edge
        {48, {49, 24, 72}},          // left edge
        {71, {70, 47, 95}},          // right edge
        {25, {24, 26, 1, 49}},       // next to the top-left corner
        {131, {130, 132, 107, 155}}, // the middle
    };
    for (const auto& [cell, neighbours] : cases) {
        const CellNeighbours found = Neighbours(cell);
        EXPECT_EQ(std::vector<CellIndex>(found.begin(), found.end()), neighbours)
            << "cell " << cell;
    }
}

// Every neighbour lies in the grid one column or one row away, and the relation goes both ways.
TEST(NeighboursTest, ShareASideBothWays) {
    for (CellIndex cell = 0; cell < kCellCount; ++cell) {
        for (const CellIndex next : Neighbours(cell)) {
            ASSERT_GE(next, 0) << cell;
            ASSERT_LT(next, kCellCount) << cell;
            EXPECT_EQ(
                std::abs(ColumnOf(next) - ColumnOf(cell)) + std::abs(RowOf(next) - RowOf(cell)), 1)
                << cell << " and " << next;
            const CellNeighbours back = Neighbours(next);
            EXPECT_NE(std::find(back.begin(), back.end(), cell), back.end())
                << cell << " and " << next;
        }
    }
}

} // namespace
} // namespace level
