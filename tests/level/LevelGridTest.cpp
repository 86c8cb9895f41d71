#include "level/LevelGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>

namespace level {
namespace {

// One band of pointer positions along an axis that selects the same column (or row).
struct Band {
    int cell; // column or row
    int first;
    int last;
};

// Every position of each band selects its column or row, and the positions just outside
// select the neighbours (or nothing, past the click area).
void CheckBands(const char* axis, std::initializer_list<Band> bands, int areaEnd, auto&& positionOf,
                int stride) {
    for (const Band& band : bands) {
        SCOPED_TRACE(testing::Message() << axis << " " << band.cell);
        for (int at = band.first; at <= band.last; ++at) {
            ASSERT_EQ(CellAtPoint(positionOf(at)), band.cell * stride) << "at " << at;
        }
        if (band.first > 0) {
            EXPECT_EQ(CellAtPoint(positionOf(band.first - 1)), (band.cell - 1) * stride);
        }
        if (band.last + 1 < areaEnd) {
            EXPECT_EQ(CellAtPoint(positionOf(band.last + 1)), (band.cell + 1) * stride);
        } else {
            EXPECT_EQ(CellAtPoint(positionOf(band.last + 1)), std::nullopt);
        }
    }
}

TEST(CellAtPointTest, ColumnBands) {
    CheckBands(
        "column", {{0, 0, 43}, {1, 44, 75}, {11, 364, 395}, {22, 716, 747}, {23, 748, 779}},
        kClickAreaRight,
        [](int x) {
            return ScreenPoint{x, 0};
        },
        1);
}

TEST(CellAtPointTest, RowBands) {
    CheckBands(
        "row", {{0, 0, 34}, {1, 35, 57}, {5, 127, 149}, {9, 219, 241}, {10, 242, 259}},
        kClickAreaBottom,
        [](int y) {
            return ScreenPoint{0, y};
        },
        kColumns);
}

TEST(CellAtPointTest, EdgesOfTheClickArea) {
    const struct {
        ScreenPoint point;
        std::optional<CellIndex> cell;
    } cases[] = {
        {{0, 0}, 0},
        {{43, 34}, 0},
        {{44, 35}, 25},
        {{779, 0}, 23},
        {{0, 259}, 240},
        {{779, 259}, 263},
        {{780, 0}, std::nullopt},
        {{0, 260}, std::nullopt},
        {{800, 265}, std::nullopt},
        {{-1, 0}, std::nullopt},
        {{0, -1}, std::nullopt},
        // Would truncate to column 0 / row 0 if the sign were not checked.
        {{-11, 5}, std::nullopt},
        {{5, -22}, std::nullopt},
        {{INT_MIN, INT_MIN}, std::nullopt},
        {{INT_MAX, INT_MAX}, std::nullopt},
    };
    for (const auto& [point, cell] : cases) {
        EXPECT_EQ(CellAtPoint(point), cell) << "at (" << point.x << ", " << point.y << ")";
    }
}

TEST(CellOriginTest, CornersAndRowStarts) {
    const struct {
        CellIndex cell;
        ScreenPoint origin;
    } cases[] = {
        {0, {16, 11}},  {1, {48, 11}},    {23, {752, 11}},
        {24, {16, 34}}, {240, {16, 241}}, {263, {752, 241}},
    };
    for (const auto& [cell, origin] : cases) {
        const ScreenPoint got = CellOrigin(cell);
        EXPECT_EQ(got, origin) << "cell " << cell << " at (" << got.x << ", " << got.y << ")";
    }
}

// A click in the middle of the picture drawn for a cell lands in that cell, for all cells: the
// drawing and hit-test geometries agree.
TEST(CellOriginTest, ClickOnAPictureSelectsItsCell) {
    for (CellIndex cell = 0; cell < kCellCount; ++cell) {
        const ScreenPoint origin = CellOrigin(cell);
        EXPECT_EQ(CellAtPoint({origin.x + kTileWidth / 2, origin.y + kTileHeight / 2}), cell);
    }
}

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

} // namespace
} // namespace level
